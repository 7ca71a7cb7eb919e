// Registration of the navigation grid's data types (tiles, records, generation data and assets, trace
// profiles, developer settings), so that content naming them loads before anything else has used them.
#pragma once

namespace KestruneNavigationDataTypes
{
	// Builds the descriptors of the types. Idempotent; called at module start-up.
	void RegisterTypes();
}

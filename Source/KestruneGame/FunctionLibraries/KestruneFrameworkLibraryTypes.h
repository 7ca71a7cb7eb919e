// The reflected types of the framework's data bundles, trigger payloads, trace helper and script
// libraries, built up front by the module's type registration (subsystems are created only for known
// classes, and assets name their class).
#pragma once

namespace KestruneFrameworkLibraryTypes
{
	// Idempotent.
	void RegisterTypes();
}

// The customization classes, made known at module start so that content files and the asset manager's
// scan can name them.
#pragma once

namespace KestruneCustomizationTypes
{
	void RegisterTypes();
}

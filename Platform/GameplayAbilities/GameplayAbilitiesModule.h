// The gameplay-ability layer's classes, registered by name so that content and configuration can name
// them (a content effect's "$Parent": "GameplayEffect", its components' "$Class"). Programs and tests
// that load ability content call RegisterClasses at start-up.
#pragma once

namespace GameplayAbilities
{
	void RegisterClasses();
}

// The enhanced-input layer's classes, registered by name so that content and configuration can name
// them ("/Script/EnhancedInput.InputTriggerHold"). Programs and tests that load input content call
// RegisterClasses at start-up.
#pragma once

namespace EnhancedInput
{
	void RegisterClasses();
}

#include "EnhancedInput/Components/EnhancedInputComponent.h"

UEnhancedInputComponent::UEnhancedInputComponent() = default;

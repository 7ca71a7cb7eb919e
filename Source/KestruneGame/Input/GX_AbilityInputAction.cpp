/*
 * Extends the base input action's validation by recording an error in the context when the input
 * tag is unset.
 */
#include "KestruneGame/Input/GX_AbilityInputAction.h"

EDataValidationResult UGX_AbilityInputAction::IsDataValid(FDataValidationContext& Context) const
{
	const EDataValidationResult Result = Super::IsDataValid(Context);
	if (!InputTag.IsValid())
	{
		Context.AddError(FText::FromString(FString::Printf(TEXT("%s InputTag must be set"), *GetName())));
	}
	return Result;
}

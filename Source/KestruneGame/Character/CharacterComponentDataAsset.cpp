/*
 * Asks the script event first; a refusal becomes an error and ends validation before the base
 * class is consulted.
 */
#include "KestruneGame/Character/CharacterComponentDataAsset.h"

#include "Object/UObject/DataValidation.h"

EDataValidationResult UCharacterComponentDataAsset::IsDataValid(FDataValidationContext& Context) const
{
	FString ErrorMessage;
	if (!ReceiveIsDataValid(ErrorMessage))
	{
		Context.AddError(FText::FromString(ErrorMessage));
		return EDataValidationResult::Invalid;
	}
	return Super::IsDataValid(Context);
}

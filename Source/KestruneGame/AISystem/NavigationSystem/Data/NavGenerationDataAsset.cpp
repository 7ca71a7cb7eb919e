#include "KestruneGame/AISystem/NavigationSystem/Data/NavGenerationDataAsset.h"

#include "Core/String/String.h"
#include "Core/String/Text.h"

EDataValidationResult UNavGenerationDataAsset::IsDataValid(FDataValidationContext& Context) const
{
	// In 64 bits so that the smallest int32 does not overflow.
	const int64 GridSize = NavGenerationData.GridSize;
	if ((GridSize & (GridSize - 1)) == 0)
	{
		// Nothing else of the asset is checked.
		return EDataValidationResult::NotValidated;
	}
	Context.AddError(FText::FromString(FString(TEXT("Use a grid size dividable by 4 in Asset: ")) + GetName()));
	return EDataValidationResult::Invalid;
}

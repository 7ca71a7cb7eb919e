/*
 * Resolves a soft mesh reference with a blocking load, and validates by running that same load, so
 * validation accepts just what the loader can deliver.
 */
#include "KestruneGame/Character/Customization/GX_SkeletalMeshCustomizationAsset.h"

#include "Engine/Animation/SkeletalMesh.h"
#include "Object/UObject/DataValidation.h"

KCLASS_DEFINE(UGX_SkeletalMeshCustomizationAsset, KCLASS_FLAGS(CLASS_Abstract),
	KPROPERTY(SkeletalMesh, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly))

USkeletalMesh* UGX_SkeletalMeshCustomizationAsset::LoadSkeletalMesh() const
{
	return SkeletalMesh.IsNull() ? nullptr : SkeletalMesh.LoadSynchronous();
}

EDataValidationResult UGX_SkeletalMeshCustomizationAsset::IsDataValid(FDataValidationContext& Context) const
{
	EDataValidationResult Result = Super::IsDataValid(Context);
	// An unset mesh only adds a warning and keeps the base class's result, whereas a path that
	// fails to load forces Invalid even if the base class passed.
	if (SkeletalMesh.IsNull())
	{
		Context.AddWarning(FText::FromString(FString::Printf(TEXT("%s names no skeletal mesh; it shows nothing."), *GetName())));
	}
	else if (LoadSkeletalMesh() == nullptr)
	{
		Context.AddError(FText::FromString(FString::Printf(TEXT("%s: SkeletalMesh \"%s\" does not load as a skeletal mesh."), *GetName(),
			*SkeletalMesh.ToSoftObjectPath().ToString())));
		Result = EDataValidationResult::Invalid;
	}
	return Result;
}

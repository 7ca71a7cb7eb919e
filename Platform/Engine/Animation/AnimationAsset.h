// Animation assets as content: a sequence is a length of animation, a montage a sequence split into named
// sections ("CompositeSections": {"SectionName", "StartTime"} each, in time order within
// "SequenceLength"). A montage whose length is not positive, whose sections are out of order, outside the
// length or named twice fails to load with an error naming the file.
// Leaves out: tracks, curves, notifies, slots, blending (no poses).
//
// Game thread only.
#pragma once

#include "Engine/Assets/AssetDataCheck.h"
#include "Core/Containers/Array.h"
#include "Core/String/Name.h"
#include "Object/Reflection/CoreStructs.h"
#include "Object/UObject/Class.h"
#include "Object/UObject/Object.h"

class UAnimationAsset : public UObject
{
	KCLASS(UAnimationAsset, UObject, KCLASS_PACKAGE("Engine"), KCLASS_FLAGS(CLASS_Abstract))

public:
	virtual float GetPlayLength() const { return 0.f; }
};

class UAnimSequenceBase : public UAnimationAsset
{
	KCLASS(UAnimSequenceBase, UAnimationAsset, KCLASS_PACKAGE("Engine"), KCLASS_FLAGS(CLASS_Abstract), KPROPERTY(SequenceLength, CPF_Edit))

public:
	// Seconds.
	float SequenceLength = 0.f;

	float GetPlayLength() const override { return SequenceLength; }
	EDataValidationResult IsDataValid(FDataValidationContext& Context) const override;

protected:
	// Why the loaded data cannot be used (false with OutError), for IsDataValid.
	bool CheckData(FString& OutError) const;
};

class UAnimSequence : public UAnimSequenceBase
{
	KCLASS(UAnimSequence, UAnimSequenceBase, KCLASS_PACKAGE("Engine"))
};

struct FCompositeSection
{
	KSTRUCT(FCompositeSection, KPROPERTY(SectionName, CPF_Edit), KPROPERTY(StartTime, CPF_Edit))
	bool operator==(const FCompositeSection&) const = default;

	FName SectionName;
	float StartTime = 0.f;
};

class UAnimMontage : public UAnimSequenceBase
{
	KCLASS(UAnimMontage, UAnimSequenceBase, KCLASS_PACKAGE("Engine"), KPROPERTY(CompositeSections, CPF_Edit))

public:
	TArray<FCompositeSection> CompositeSections;

	int32 GetNumSections() const { return CompositeSections.Num(); }
	// INDEX_NONE for a name no section has.
	int32 GetSectionIndex(FName InSectionName) const;
	FName GetSectionName(int32 SectionIndex) const;
	// From the section's start to the next section's start (the montage's end for the last); 0 outside
	// the sections.
	float GetSectionLength(int32 SectionIndex) const;
	// The section that holds a position (INDEX_NONE without sections or outside the montage).
	int32 GetSectionIndexFromPosition(float Position) const;
	void GetSectionStartAndEndTime(int32 SectionIndex, float& OutStartTime, float& OutEndTime) const;

	EDataValidationResult IsDataValid(FDataValidationContext& Context) const override;

protected:
	// Why the loaded data cannot be used (false with OutError), for IsDataValid.
	bool CheckData(FString& OutError) const;
};

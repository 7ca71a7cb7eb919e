/*
 * Answers lookups on skeletal meshes and montages, and checks their loaded data. Each IsDataValid
 * runs its own class's CheckData, which stops at the first problem and describes it, then passes
 * the outcome to ReportDataCheck. The montage lookups depend on what its check enforces: unique
 * section names and strictly rising start times within the length.
 */
#include "Engine/Animation/SkeletalMesh.h"

#include "Core/Math/MathUtility.h"
#include "Engine/Animation/AnimationAsset.h"
#include "Engine/Animation/AnimInstance.h"

KCLASS_DEFINE(USkeletalMesh,
	KCLASS_PACKAGE("Engine"),
	KPROPERTY(Bounds, CPF_Edit),
	KPROPERTY(Sockets, CPF_Edit),
	KPROPERTY(Materials, CPF_Edit),
	KPROPERTY(MorphTargets, CPF_Edit),
	KPROPERTY(PostProcessAnimBlueprint, CPF_Edit))

const FSkeletalMeshSocket* USkeletalMesh::FindSocket(FName InSocketName) const
{
	if (InSocketName.IsNone())
	{
		return nullptr;
	}
	for (const FSkeletalMeshSocket& Socket : Sockets)
	{
		if (Socket.SocketName == InSocketName)
		{
			return &Socket;
		}
	}
	return nullptr;
}

namespace
{
	// The first name used twice among Names (None entries are ignored), or None.
	FName FindRepeatedName(const TArray<FName>& Names)
	{
		for (int32 Index = 0; Index < Names.Num(); ++Index)
		{
			for (int32 Other = 0; Other < Index; ++Other)
			{
				if (!Names[Index].IsNone() && Names[Index] == Names[Other])
				{
					return Names[Index];
				}
			}
		}
		return NAME_None;
	}
}

bool USkeletalMesh::CheckData(FString& OutError) const
{
	// Only a box marked valid is compared. Equal corners pass, so a flat or zero-sized box is
	// accepted.
	if (Bounds.IsValid && (Bounds.Min.X > Bounds.Max.X || Bounds.Min.Y > Bounds.Max.Y || Bounds.Min.Z > Bounds.Max.Z))
	{
		OutError = TEXT("the bounds' minimum lies above their maximum");
		return false;
	}
	TArray<FName> SocketNames;
	for (const FSkeletalMeshSocket& Socket : Sockets)
	{
		// FindSocket answers null for None, so an unnamed socket could never be found.
		if (Socket.SocketName.IsNone())
		{
			OutError = TEXT("a socket has no name");
			return false;
		}
		SocketNames.Add(Socket.SocketName);
	}
	TArray<FName> SlotNames;
	for (const FSkeletalMaterial& Material : Materials)
	{
		// Unnamed slots are let through, and several may exist, because FindRepeatedName skips
		// None.
		SlotNames.Add(Material.MaterialSlotName);
	}
	// The three searches run before the loop, whose order decides which repetition is reported:
	// sockets, then slots, then morph targets.
	const struct
	{
		const TCHAR* What;
		FName Repeated;
	} Checks[] = {{TEXT("socket"), FindRepeatedName(SocketNames)}, {TEXT("material slot"), FindRepeatedName(SlotNames)},
		{TEXT("morph target"), FindRepeatedName(MorphTargets)}};
	for (const auto& Check : Checks)
	{
		if (!Check.Repeated.IsNone())
		{
			OutError = FString::Printf(TEXT("%s '%s' is named twice"), Check.What, *Check.Repeated.ToString());
			return false;
		}
	}
	return true;
}

bool UAnimSequenceBase::CheckData(FString& OutError) const
{
	// The finite test is needed because NaN compares false with <= 0 and would otherwise pass.
	if (!FMath::IsFinite(SequenceLength) || SequenceLength <= 0.f)
	{
		OutError = FString::Printf(TEXT("the sequence length %f is not a positive number of seconds"), SequenceLength);
		return false;
	}
	return true;
}

int32 UAnimMontage::GetSectionIndex(FName InSectionName) const
{
	for (int32 Index = 0; Index < CompositeSections.Num(); ++Index)
	{
		if (CompositeSections[Index].SectionName == InSectionName)
		{
			return Index;
		}
	}
	return INDEX_NONE;
}

FName UAnimMontage::GetSectionName(int32 SectionIndex) const
{
	return CompositeSections.IsValidIndex(SectionIndex) ? CompositeSections[SectionIndex].SectionName : NAME_None;
}

void UAnimMontage::GetSectionStartAndEndTime(int32 SectionIndex, float& OutStartTime, float& OutEndTime) const
{
	OutStartTime = 0.f;
	OutEndTime = 0.f;
	if (!CompositeSections.IsValidIndex(SectionIndex))
	{
		return;
	}
	OutStartTime = CompositeSections[SectionIndex].StartTime;
	// A section has no stored end. With starts 0 and 1.5 in a 4-second montage, the first runs
	// from 0 to 1.5 and the second from 1.5 to 4.
	OutEndTime = CompositeSections.IsValidIndex(SectionIndex + 1) ? CompositeSections[SectionIndex + 1].StartTime : SequenceLength;
}

float UAnimMontage::GetSectionLength(int32 SectionIndex) const
{
	float Start = 0.f;
	float End = 0.f;
	// An index outside the array leaves both times at 0, which makes the length 0.
	GetSectionStartAndEndTime(SectionIndex, Start, End);
	return End - Start;
}

int32 UAnimMontage::GetSectionIndexFromPosition(float Position) const
{
	// The exact end counts as inside, so it belongs to the last section.
	if (Position < 0.f || Position > SequenceLength)
	{
		return INDEX_NONE;
	}
	// Searching from the back finds the latest section already started, which is right only while
	// start times rise. With starts 0 and 1.5, position 1.5 gives index 1 and 1.4 gives index 0. A
	// position before the first start falls through to INDEX_NONE.
	for (int32 Index = CompositeSections.Num() - 1; Index >= 0; --Index)
	{
		if (Position >= CompositeSections[Index].StartTime)
		{
			return Index;
		}
	}
	return INDEX_NONE;
}

bool UAnimMontage::CheckData(FString& OutError) const
{
	// The length must be known to be finite and positive before section starts are compared with
	// it.
	if (!UAnimSequenceBase::CheckData(OutError))
	{
		return false;
	}
	for (int32 Index = 0; Index < CompositeSections.Num(); ++Index)
	{
		const FCompositeSection& Section = CompositeSections[Index];
		if (Section.SectionName.IsNone())
		{
			OutError = FString::Printf(TEXT("section %d has no name"), Index);
			return false;
		}
		// GetSectionIndex returns the first match, so a different index means an earlier section
		// has this name.
		if (GetSectionIndex(Section.SectionName) != Index)
		{
			OutError = FString::Printf(TEXT("section '%s' is named twice"), *Section.SectionName.ToString());
			return false;
		}
		// A start equal to the length is refused, since that section would last no time.
		if (!FMath::IsFinite(Section.StartTime) || Section.StartTime < 0.f || Section.StartTime >= SequenceLength)
		{
			OutError = FString::Printf(TEXT("section '%s' starts at %f, outside the montage's %f seconds"), *Section.SectionName.ToString(),
				Section.StartTime, SequenceLength);
			return false;
		}
		// Equal starts are refused too, as the earlier section would be empty. The first section
		// need not start at 0.
		if (Index > 0 && Section.StartTime <= CompositeSections[Index - 1].StartTime)
		{
			OutError = FString::Printf(TEXT("section '%s' does not start after the section before it"), *Section.SectionName.ToString());
			return false;
		}
	}
	return true;
}

EDataValidationResult USkeletalMesh::IsDataValid(FDataValidationContext& Context) const
{
	FString Error;
	const bool bValid = CheckData(Error);
	return ReportDataCheck(bValid, Error, Context);
}

EDataValidationResult UAnimSequenceBase::IsDataValid(FDataValidationContext& Context) const
{
	FString Error;
	const bool bValid = CheckData(Error);
	return ReportDataCheck(bValid, Error, Context);
}

// CheckData is not virtual, so this override is what brings in the section checks. The length
// check is already part of the montage's CheckData, so the base IsDataValid is not called as well.
EDataValidationResult UAnimMontage::IsDataValid(FDataValidationContext& Context) const
{
	FString Error;
	const bool bValid = CheckData(Error);
	return ReportDataCheck(bValid, Error, Context);
}

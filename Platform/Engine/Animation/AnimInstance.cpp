/*
 * Advances a montage clock and a single-asset clock for a skeletal mesh component, and keeps morph
 * target weights by name. The component's update enters through UpdateAnimation, which runs the
 * virtual hook and then moves the montage position; the single-node class does its own timekeeping
 * inside that hook. The montage queries and controls go through IsActive, so they share one rule
 * for a null montage.
 */
#include "Engine/Animation/AnimInstance.h"

#include "Core/Math/MathUtility.h"
#include "Engine/Animation/AnimationAsset.h"
#include "Engine/Animation/SkeletalMeshComponent.h"

USkeletalMeshComponent* UAnimInstance::GetOwningComponent() const
{
	return Cast<USkeletalMeshComponent>(GetOuter());
}

AActor* UAnimInstance::GetOwningActor() const
{
	const USkeletalMeshComponent* Component = GetOwningComponent();
	return Component ? Component->GetOwner() : nullptr;
}

void UAnimInstance::UpdateAnimation(float DeltaSeconds)
{
	// The hook runs before the montage is read, so a montage it starts or stops takes effect in
	// this same update.
	NativeUpdateAnimation(DeltaSeconds);
	UAnimMontage* Montage = ActiveMontage.Get();
	if (!Montage)
	{
		// The weak pointer is empty either because nothing plays or because the montage object is
		// gone.
		ActiveMontage.Reset();
		return;
	}
	MontagePosition += DeltaSeconds * MontagePlayRate;
	if (MontagePosition >= Montage->GetPlayLength())
	{
		ActiveMontage.Reset();
		MontagePosition = 0.f;
	}
}

void UAnimInstance::SetMorphTarget(FName MorphTargetName, float Value)
{
	if (!MorphTargetName.IsNone())
	{
		MorphTargetCurves.Add(MorphTargetName, Value);
	}
}

float UAnimInstance::GetMorphTarget(FName MorphTargetName) const
{
	const float* Value = MorphTargetCurves.Find(MorphTargetName);
	return Value ? *Value : 0.f;
}

float UAnimInstance::Montage_Play(UAnimMontage* MontageToPlay, float InPlayRate, EMontagePlayReturnType::Type ReturnValueType,
	float InTimeToStartMontageAt, bool bStopAllMontages)
{
	if (!IsValid(MontageToPlay) || InPlayRate <= 0.f)
	{
		return 0.f;
	}
	ActiveMontage = MontageToPlay;
	MontagePlayRate = InPlayRate;
	MontagePosition = FMath::Clamp(InTimeToStartMontageAt, 0.f, MontageToPlay->GetPlayLength());
	const float Length = MontageToPlay->GetPlayLength();
	// A 3-second montage at rate 2 answers 1.5 for MontageLength and 3 for Duration; a later start
	// position changes neither.
	return ReturnValueType == EMontagePlayReturnType::MontageLength ? Length / InPlayRate : Length;
}

bool UAnimInstance::IsActive(const UAnimMontage* Montage) const
{
	const UAnimMontage* Active = ActiveMontage.Get();
	// Null matches whichever montage is active, but still answers false when there is none.
	// Callers rely on this to use the active montage without another null check.
	return Active && (!Montage || Montage == Active);
}

void UAnimInstance::Montage_Stop(float InBlendOutTime, const UAnimMontage* Montage)
{
	if (IsActive(Montage))
	{
		ActiveMontage.Reset();
		MontagePosition = 0.f;
	}
}

bool UAnimInstance::Montage_IsPlaying(const UAnimMontage* Montage) const
{
	return IsActive(Montage);
}

UAnimMontage* UAnimInstance::GetCurrentActiveMontage() const
{
	return ActiveMontage.Get();
}

bool UAnimInstance::Montage_JumpToSection(FName SectionName, const UAnimMontage* Montage)
{
	if (!IsActive(Montage))
	{
		return false;
	}
	const UAnimMontage* Active = ActiveMontage.Get();
	const int32 Section = Active->GetSectionIndex(SectionName);
	if (Section == INDEX_NONE)
	{
		return false;
	}
	// Only the position moves; the play rate stays, and the next update goes on from the section's
	// start.
	MontagePosition = Active->CompositeSections[Section].StartTime;
	return true;
}

FName UAnimInstance::Montage_GetCurrentSection(const UAnimMontage* Montage) const
{
	if (!IsActive(Montage))
	{
		return NAME_None;
	}
	const UAnimMontage* Active = ActiveMontage.Get();
	// A position before the first section's start gives INDEX_NONE, which GetSectionName turns
	// into NAME_None.
	return Active->GetSectionName(Active->GetSectionIndexFromPosition(MontagePosition));
}

float UAnimInstance::Montage_GetPosition(const UAnimMontage* Montage) const
{
	return IsActive(Montage) ? MontagePosition : 0.f;
}

void UAnimSingleNodeInstance::SetAnimationAsset(UAnimationAsset* NewAsset, bool bIsLooping, float InPlayRate)
{
	CurrentAsset = NewAsset;
	bLooping = bIsLooping;
	PlayRate = InPlayRate;
	// The time restarts, but bPlaying is left as it was.
	CurrentTime = 0.f;
}

void UAnimSingleNodeInstance::NativeUpdateAnimation(float DeltaSeconds)
{
	const UAnimationAsset* Asset = CurrentAsset.Get();
	if (!bPlaying || !Asset)
	{
		return;
	}
	const float Length = Asset->GetPlayLength();
	CurrentTime += DeltaSeconds * PlayRate;
	// Handled before the looping branch, so Fmod never divides by a zero length.
	if (Length <= 0.f)
	{
		CurrentTime = 0.f;
	}
	else if (bLooping)
	{
		CurrentTime = FMath::Fmod(CurrentTime, Length);
		// Fmod keeps the sign of the time, so playing backwards needs this step: with a length of
		// 2, a time of -0.25 becomes 1.75.
		if (CurrentTime < 0.f)
		{
			CurrentTime += Length;
		}
	}
	else if (CurrentTime >= Length)
	{
		CurrentTime = Length;
		bPlaying = false;
	}
}

UAnimationAsset* UAnimSingleNodeInstance::GetAnimationAsset() const
{
	return CurrentAsset.Get();
}

// UAnimInstance: the animation logic of one skeletal mesh component (its outer). It keeps the morph
// target weights it sets, and plays montages: one active montage at a time, whose position advances with
// the component's animation update until the end, where it stops. UAnimSingleNodeInstance plays one
// animation asset, looping or not.
// Script hooks: NativeInitializeAnimation when the component makes the instance, NativeUpdateAnimation
// every animation update.
// Leaves out: the animation graph, poses, blending and blend-outs (a stopped montage stops at once),
// slots, notifies, root motion, linked instances (no skinning).
//
// Game thread only.
#pragma once

#include "Core/Containers/Map.h"
#include "Core/String/Name.h"
#include "Object/UObject/Object.h"

class AActor;
class UAnimationAsset;
class UAnimMontage;
class USkeletalMeshComponent;

namespace EMontagePlayReturnType
{
	enum Type : uint8
	{
		// Montage_Play answers the montage's length (divided by the play rate).
		MontageLength,
		// It answers the play time of the montage (its length without the rate).
		Duration,
	};
}

class UAnimInstance : public UObject
{
	KCLASS(UAnimInstance, UObject, KCLASS_PACKAGE("Engine"))

public:
	USkeletalMeshComponent* GetOwningComponent() const;
	AActor* GetOwningActor() const;

	virtual void NativeInitializeAnimation() {}
	virtual void NativeUpdateAnimation(float DeltaSeconds) {}
	// The component's per-frame step: the hook, then the active montage's position.
	void UpdateAnimation(float DeltaSeconds);

	// Morph target weights set through this instance.
	void SetMorphTarget(FName MorphTargetName, float Value);
	void ClearMorphTargets() { MorphTargetCurves.Reset(); }
	float GetMorphTarget(FName MorphTargetName) const;
	const TMap<FName, float>& GetMorphTargetCurves() const { return MorphTargetCurves; }

	// Starts the montage at InTimeToStartMontageAt (seconds) with the play rate, replacing any active
	// montage. 0 (and nothing plays) for a null montage or a rate of 0 or less.
	float Montage_Play(UAnimMontage* MontageToPlay, float InPlayRate = 1.f,
		EMontagePlayReturnType::Type ReturnValueType = EMontagePlayReturnType::MontageLength, float InTimeToStartMontageAt = 0.f,
		bool bStopAllMontages = true);
	// Stops the given montage (any active one when null); the blend-out time is accepted, the stop is at once.
	void Montage_Stop(float InBlendOutTime, const UAnimMontage* Montage = nullptr);
	void StopAllMontages(float BlendOut) { Montage_Stop(BlendOut, nullptr); }
	// Whether the montage plays (any montage when null).
	bool Montage_IsPlaying(const UAnimMontage* Montage) const;
	bool IsAnyMontagePlaying() const { return Montage_IsPlaying(nullptr); }
	UAnimMontage* GetCurrentActiveMontage() const;
	// Moves the playing montage to a section's start; false when it is not playing or has no such section.
	bool Montage_JumpToSection(FName SectionName, const UAnimMontage* Montage = nullptr);
	FName Montage_GetCurrentSection(const UAnimMontage* Montage = nullptr) const;
	float Montage_GetPosition(const UAnimMontage* Montage) const;

private:
	bool IsActive(const UAnimMontage* Montage) const;

	TMap<FName, float> MorphTargetCurves;
	TWeakObjectPtr<UAnimMontage> ActiveMontage;
	float MontagePosition = 0.f;
	float MontagePlayRate = 1.f;
};

class UAnimSingleNodeInstance : public UAnimInstance
{
	KCLASS(UAnimSingleNodeInstance, UAnimInstance, KCLASS_PACKAGE("Engine"))

public:
	void SetAnimationAsset(UAnimationAsset* NewAsset, bool bIsLooping = true, float InPlayRate = 1.f);
	UAnimationAsset* GetAnimationAsset() const;
	void SetPlaying(bool bIsPlaying) { bPlaying = bIsPlaying; }
	bool IsPlaying() const { return bPlaying; }
	void SetLooping(bool bIsLooping) { bLooping = bIsLooping; }
	bool IsLooping() const { return bLooping; }
	void SetPosition(float InPosition) { CurrentTime = InPosition; }
	float GetCurrentTime() const { return CurrentTime; }

	// Advances the time; a looping animation wraps, another one stops at its end.
	void NativeUpdateAnimation(float DeltaSeconds) override;

private:
	TWeakObjectPtr<UAnimationAsset> CurrentAsset;
	float CurrentTime = 0.f;
	float PlayRate = 1.f;
	bool bPlaying = false;
	bool bLooping = true;
};

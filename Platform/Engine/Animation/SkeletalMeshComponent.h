// USkinnedMeshComponent / USkeletalMeshComponent: a primitive that shows a skeletal mesh. Its bounds are
// the mesh bounds placed by the component transform; its sockets are the mesh's (a child attached at a
// socket follows it); its material slots are the mesh's, with the component's overrides; it keeps morph
// target weights. A follower component can take a leader pose component (the pose would be the leader's).
// Animation: in animation-blueprint mode the component makes an instance of its anim class, in
// single-node mode a single-node instance that plays one animation; the mesh's post-process anim class
// gets an instance of its own. The component's tick updates them (in an editor world only with
// bUpdateAnimationInEditor).
// Leaves out: bones and bone transforms, skinning, physics bodies, cloth, LODs (no skinning).
//
// Game thread only.
#pragma once

#include "Core/Containers/Map.h"
#include "Engine/Components/MeshComponent.h"
#include "Object/UObject/SubclassOf.h"
#include "Engine/Animation/AnimInstance.h"
#include "Object/UObject/WeakObjectPtr.h"

class UAnimationAsset;
class UAnimSingleNodeInstance;
class USkeletalMesh;

namespace EAnimationMode
{
	enum Type : uint8
	{
		AnimationBlueprint,
		AnimationSingleNode,
		AnimationCustomMode,
	};
}

class USkinnedMeshComponent : public UMeshComponent
{
	KCLASS(USkinnedMeshComponent, UMeshComponent, KCLASS_FLAGS(CLASS_Abstract))

public:
	// The component this one takes its pose from (null: its own).
	void SetLeaderPoseComponent(USkinnedMeshComponent* NewLeaderBoneComponent);
	USkinnedMeshComponent* GetLeaderPoseComponent() const { return LeaderPoseComponent.Get(); }
	// The components that follow this one.
	TArray<USkinnedMeshComponent*> GetFollowerPoseComponents() const;

	// Morph targets: a weight per name (a zero weight removes the entry when bRemoveZeroWeight).
	void SetMorphTarget(FName MorphTargetName, float Value, bool bRemoveZeroWeight = true);
	float GetMorphTarget(FName MorphTargetName) const;
	void ClearMorphTargets();
	const TMap<FName, float>& GetMorphTargetWeights() const { return MorphTargetWeights; }

private:
	TWeakObjectPtr<USkinnedMeshComponent> LeaderPoseComponent;
	TArray<TWeakObjectPtr<USkinnedMeshComponent>> FollowerPoseComponents;
	TMap<FName, float> MorphTargetWeights;
};

class USkeletalMeshComponent : public USkinnedMeshComponent
{
	KCLASS(USkeletalMeshComponent, USkinnedMeshComponent, KPROPERTY(AnimClass), KPROPERTY(bUpdateAnimationInEditor))

public:
	USkeletalMeshComponent();

	// Shows another mesh (null clears it); with bReinitPose the animation instances start over.
	void SetSkeletalMesh(USkeletalMesh* NewMesh, bool bReinitPose = true);
	void SetSkeletalMeshAsset(USkeletalMesh* NewMesh) { SetSkeletalMesh(NewMesh, true); }
	USkeletalMesh* GetSkeletalMeshAsset() const;
	// How often the pose was initialised (mesh changes with bReinitPose, InitAnim).
	int32 GetPoseInitializationCount() const { return PoseInitializationCount; }

	// Animation mode; a change (or bForceInitAnimScriptInstance) makes the instances again.
	void SetAnimationMode(EAnimationMode::Type InAnimationMode, bool bForceInitAnimScriptInstance = true);
	EAnimationMode::Type GetAnimationMode() const { return AnimationMode; }
	// The anim class of animation-blueprint mode; the instance is made again (none for a null class).
	void SetAnimInstanceClass(UClass* NewClass);
	TSubclassOf<UAnimInstance> AnimClass;
	UAnimInstance* GetAnimInstance() const { return AnimScriptInstance; }
	// The instance of the mesh's post-process anim class (null when the mesh names none).
	UAnimInstance* GetPostProcessInstance() const { return PostProcessAnimInstance; }
	// Single-node mode: the animation to play (switches the component to single-node mode).
	void SetAnimation(UAnimationAsset* NewAnimToPlay);
	void Play(bool bLooping);
	void PlayAnimation(UAnimationAsset* NewAnimToPlay, bool bLooping);
	void Stop();
	bool IsPlaying() const;
	UAnimSingleNodeInstance* GetSingleNodeInstance() const;
	// Makes the instances for the current mode and mesh (again with bForceReinit).
	void InitAnim(bool bForceReinit);

	void SetUpdateAnimationInEditor(bool NewUpdateState) { bUpdateAnimationInEditor = NewUpdateState; }
	bool GetUpdateAnimationInEditor() const { return bUpdateAnimationInEditor; }
	bool bUpdateAnimationInEditor = false;

	bool DoesSocketExist(FName InSocketName) const override;
	FTransform GetSocketTransform(FName InSocketName) const override;
	FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const override;
	void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

protected:
	void OnRegister() override;
	UMaterialInterface* GetDefaultMaterial(int32 ElementIndex) const override;
	int32 GetNumDefaultMaterials() const override;
	FName GetDefaultMaterialSlotName(int32 ElementIndex) const override;

private:
	void ClearAnimScriptInstance();

	TWeakObjectPtr<USkeletalMesh> SkeletalMesh;
	EAnimationMode::Type AnimationMode = EAnimationMode::AnimationBlueprint;
	UAnimInstance* AnimScriptInstance = nullptr;
	UAnimInstance* PostProcessAnimInstance = nullptr;
	TWeakObjectPtr<UAnimationAsset> AnimToPlay;
	bool bPendingLooping = true;
	bool bPendingPlaying = false;
	int32 PoseInitializationCount = 0;
};

/*
 * Keeps the pose links and morph weights of a skinned component, and creates, feeds and discards
 * the animation instances of a skeletal one. Instances are made in InitAnim, which is reached by
 * registering, by setting a mesh with bReinitPose, and by changing the mode or the anim class.
 * SetAnimation, Play and Stop write the pending fields as well as a live single-node instance, so
 * a request made without an instance is applied when InitAnim makes the next one. Sockets, bounds
 * and default materials are read from the current mesh at each call.
 */
#include "Engine/Animation/SkeletalMeshComponent.h"

#include "Engine/Animation/AnimInstance.h"
#include "Engine/Animation/AnimationAsset.h"
#include "Engine/Animation/SkeletalMesh.h"
#include "Engine/World/World.h"
#include "Object/UObject/UObjectGlobals.h"

// The link is stored on both sides, so both must change together: the old leader's list drops this
// component before the new leader's list gains it. Null just unlinks. Passing the component itself
// is ignored and leaves the present leader in place.
void USkinnedMeshComponent::SetLeaderPoseComponent(USkinnedMeshComponent* NewLeaderBoneComponent)
{
	if (NewLeaderBoneComponent == this)
	{
		return;
	}
	if (USkinnedMeshComponent* OldLeader = LeaderPoseComponent.Get())
	{
		// The same pass sweeps out entries whose follower no longer exists.
		OldLeader->FollowerPoseComponents.RemoveAll([this](const TWeakObjectPtr<USkinnedMeshComponent>& Follower)
			{ return !Follower.IsValid() || Follower.Get() == this; });
	}
	LeaderPoseComponent = NewLeaderBoneComponent;
	if (NewLeaderBoneComponent)
	{
		NewLeaderBoneComponent->FollowerPoseComponents.AddUnique(TWeakObjectPtr<USkinnedMeshComponent>(this));
	}
	MarkRenderStateDirty();
}

TArray<USkinnedMeshComponent*> USkinnedMeshComponent::GetFollowerPoseComponents() const
{
	TArray<USkinnedMeshComponent*> Followers;
	for (const TWeakObjectPtr<USkinnedMeshComponent>& Follower : FollowerPoseComponents)
	{
		// The follower's own leader pointer decides: a listed component that now names another
		// leader is left out.
		if (USkinnedMeshComponent* Component = Follower.Get(); IsValid(Component) && Component->GetLeaderPoseComponent() == this)
		{
			Followers.Add(Component);
		}
	}
	return Followers;
}

// With bRemoveZeroWeight a weight of exactly 0 erases the entry; without it the 0 is stored and
// appears in GetMorphTargetWeights. GetMorphTarget answers 0 either way.
void USkinnedMeshComponent::SetMorphTarget(FName MorphTargetName, float Value, bool bRemoveZeroWeight)
{
	if (MorphTargetName.IsNone())
	{
		return;
	}
	if (bRemoveZeroWeight && Value == 0.f)
	{
		MorphTargetWeights.Remove(MorphTargetName);
	}
	else
	{
		MorphTargetWeights.Add(MorphTargetName, Value);
	}
	MarkRenderStateDirty();
}

float USkinnedMeshComponent::GetMorphTarget(FName MorphTargetName) const
{
	const float* Value = MorphTargetWeights.Find(MorphTargetName);
	return Value ? *Value : 0.f;
}

void USkinnedMeshComponent::ClearMorphTargets()
{
	MorphTargetWeights.Reset();
	MarkRenderStateDirty();
}

USkeletalMeshComponent::USkeletalMeshComponent()
{
	PrimaryComponentTick.bCanEverTick = true;
	PrimaryComponentTick.TickGroup = TG_PrePhysics;
}

USkeletalMesh* USkeletalMeshComponent::GetSkeletalMeshAsset() const
{
	USkeletalMesh* Mesh = SkeletalMesh.Get();
	return IsValid(Mesh) ? Mesh : nullptr;
}

// The same mesh with bReinitPose false is a no-op, while with true it restarts the animation.
void USkeletalMeshComponent::SetSkeletalMesh(USkeletalMesh* NewMesh, bool bReinitPose)
{
	if (SkeletalMesh.Get() == NewMesh && !bReinitPose)
	{
		return;
	}
	// The mesh is stored before the updates below because CalcBounds and the socket lookups read
	// it through GetSkeletalMeshAsset.
	SkeletalMesh = NewMesh;
	MarkRenderStateDirty();
	UpdateBounds();
	// Children at sockets follow the new mesh's sockets.
	UpdateComponentToWorld();
	if (bReinitPose)
	{
		InitAnim(true);
	}
}

void USkeletalMeshComponent::ClearAnimScriptInstance()
{
	// The loop runs over the members' addresses so that it can null the members themselves, not
	// copies of them.
	for (UAnimInstance** Instance : {&AnimScriptInstance, &PostProcessAnimInstance})
	{
		if (*Instance)
		{
			(*Instance)->MarkAsGarbage();
			*Instance = nullptr;
		}
	}
}

// Without bForceReinit, one existing instance of either kind is enough to leave both alone.
// Otherwise the old ones go first and the count rises, even when no mesh is set and no instance
// follows.
void USkeletalMeshComponent::InitAnim(bool bForceReinit)
{
	if (!bForceReinit && (AnimScriptInstance || PostProcessAnimInstance))
	{
		return;
	}
	ClearAnimScriptInstance();
	++PoseInitializationCount;
	const USkeletalMesh* Mesh = GetSkeletalMeshAsset();
	if (!Mesh)
	{
		return;
	}
	UClass* InstanceClass = nullptr;
	if (AnimationMode == EAnimationMode::AnimationBlueprint)
	{
		InstanceClass = AnimClass.Get();
	}
	else if (AnimationMode == EAnimationMode::AnimationSingleNode)
	{
		InstanceClass = UAnimSingleNodeInstance::StaticClass();
	}
	if (InstanceClass)
	{
		AnimScriptInstance = NewObject<UAnimInstance>(this, InstanceClass);
		if (UAnimSingleNodeInstance* Single = Cast<UAnimSingleNodeInstance>(AnimScriptInstance))
		{
			// The asset and play state are handed over before NativeInitializeAnimation, so
			// initialisation already finds them set.
			Single->SetAnimationAsset(AnimToPlay.Get(), bPendingLooping);
			Single->SetPlaying(bPendingPlaying);
		}
		if (AnimScriptInstance)
		{
			AnimScriptInstance->NativeInitializeAnimation();
		}
	}
	// This does not depend on the mode: custom mode gets no main instance, yet the mesh's
	// post-process instance is still made.
	if (UClass* PostProcessClass = Mesh->GetPostProcessAnimBlueprint().Get())
	{
		PostProcessAnimInstance = NewObject<UAnimInstance>(this, PostProcessClass);
		if (PostProcessAnimInstance)
		{
			PostProcessAnimInstance->NativeInitializeAnimation();
		}
	}
}

void USkeletalMeshComponent::SetAnimationMode(EAnimationMode::Type InAnimationMode, bool bForceInitAnimScriptInstance)
{
	const bool bChanged = AnimationMode != InAnimationMode;
	AnimationMode = InAnimationMode;
	if (bChanged || bForceInitAnimScriptInstance)
	{
		InitAnim(true);
	}
}

void USkeletalMeshComponent::SetAnimInstanceClass(UClass* NewClass)
{
	// A class that is not an anim class is stored as null, which leaves blueprint mode without a
	// main instance. In the other modes the class just waits for a switch to blueprint mode.
	AnimClass = NewClass && NewClass->IsChildOf(UAnimInstance::StaticClass()) ? NewClass : nullptr;
	if (AnimationMode == EAnimationMode::AnimationBlueprint)
	{
		InitAnim(true);
	}
}

UAnimSingleNodeInstance* USkeletalMeshComponent::GetSingleNodeInstance() const
{
	return Cast<UAnimSingleNodeInstance>(AnimScriptInstance);
}

void USkeletalMeshComponent::SetAnimation(UAnimationAsset* NewAnimToPlay)
{
	// Stored before the mode switch, because InitAnim reads AnimToPlay when it makes the
	// single-node instance.
	AnimToPlay = NewAnimToPlay;
	if (AnimationMode != EAnimationMode::AnimationSingleNode)
	{
		SetAnimationMode(EAnimationMode::AnimationSingleNode);
	}
	if (UAnimSingleNodeInstance* Single = GetSingleNodeInstance())
	{
		// When the component was already in single-node mode no new instance was made, so this
		// call is what swaps the asset. Playback then rests until Play.
		Single->SetAnimationAsset(NewAnimToPlay, bPendingLooping);
		Single->SetPlaying(false);
	}
	bPendingPlaying = false;
}

void USkeletalMeshComponent::Play(bool bLooping)
{
	bPendingLooping = bLooping;
	bPendingPlaying = true;
	if (UAnimSingleNodeInstance* Single = GetSingleNodeInstance())
	{
		Single->SetLooping(bLooping);
		Single->SetPlaying(true);
	}
}

void USkeletalMeshComponent::PlayAnimation(UAnimationAsset* NewAnimToPlay, bool bLooping)
{
	// Looping is set first because SetAnimation passes bPendingLooping on with the asset. Play
	// comes last because SetAnimation clears the playing state.
	bPendingLooping = bLooping;
	SetAnimation(NewAnimToPlay);
	Play(bLooping);
}

void USkeletalMeshComponent::Stop()
{
	bPendingPlaying = false;
	if (UAnimSingleNodeInstance* Single = GetSingleNodeInstance())
	{
		Single->SetPlaying(false);
	}
}

bool USkeletalMeshComponent::IsPlaying() const
{
	const UAnimSingleNodeInstance* Single = GetSingleNodeInstance();
	return Single && Single->IsPlaying();
}

bool USkeletalMeshComponent::DoesSocketExist(FName InSocketName) const
{
	const USkeletalMesh* Mesh = GetSkeletalMeshAsset();
	return Mesh && Mesh->FindSocket(InSocketName) != nullptr;
}

FTransform USkeletalMeshComponent::GetSocketTransform(FName InSocketName) const
{
	const USkeletalMesh* Mesh = GetSkeletalMeshAsset();
	if (const FSkeletalMeshSocket* Socket = Mesh ? Mesh->FindSocket(InSocketName) : nullptr)
	{
		// The socket's offset applies first, then the component's placement: with an unrotated,
		// unscaled component at X 100, a socket at X 10 lands at X 110.
		return Socket->GetLocalTransform() * GetComponentTransform();
	}
	return Super::GetSocketTransform(InSocketName);
}

FBoxSphereBounds USkeletalMeshComponent::CalcBounds(const FTransform& LocalToWorld) const
{
	const USkeletalMesh* Mesh = GetSkeletalMeshAsset();
	if (!Mesh || !Mesh->Bounds.IsValid)
	{
		return Super::CalcBounds(LocalToWorld);
	}
	// The mesh box scaled by the component, then boxed again in the world.
	const FVector Scale = GetComponentTransform().GetScale3D();
	// The scale is multiplied in here because TransformBoxNoScale applies just rotation and
	// translation. At scale 2, a box from -10 to 30 on X becomes -20 to 60.
	const FBox LocalBox(Mesh->Bounds.Min * Scale, Mesh->Bounds.Max * Scale);
	return FBoxSphereBounds(TransformBoxNoScale(LocalBox.IsValid ? LocalBox : Mesh->Bounds, LocalToWorld));
}

void USkeletalMeshComponent::OnRegister()
{
	Super::OnRegister();
	// Passing false keeps instances made before registration, for example by SetAnimation.
	InitAnim(false);
}

void USkeletalMeshComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
	const UWorld* World = GetWorld();
	if (World && World->IsEditorWorld() && !bUpdateAnimationInEditor)
	{
		return;
	}
	// The main instance updates before the post-process one; null or garbage instances are
	// skipped.
	for (UAnimInstance* Instance : {AnimScriptInstance, PostProcessAnimInstance})
	{
		if (IsValid(Instance))
		{
			Instance->UpdateAnimation(DeltaTime);
		}
	}
}

UMaterialInterface* USkeletalMeshComponent::GetDefaultMaterial(int32 ElementIndex) const
{
	const USkeletalMesh* Mesh = GetSkeletalMeshAsset();
	return Mesh && Mesh->GetMaterials().IsValidIndex(ElementIndex) ? Mesh->GetMaterials()[ElementIndex].MaterialInterface : nullptr;
}

int32 USkeletalMeshComponent::GetNumDefaultMaterials() const
{
	const USkeletalMesh* Mesh = GetSkeletalMeshAsset();
	return Mesh ? Mesh->GetMaterials().Num() : 0;
}

FName USkeletalMeshComponent::GetDefaultMaterialSlotName(int32 ElementIndex) const
{
	const USkeletalMesh* Mesh = GetSkeletalMeshAsset();
	return Mesh && Mesh->GetMaterials().IsValidIndex(ElementIndex) ? Mesh->GetMaterials()[ElementIndex].MaterialSlotName : NAME_None;
}

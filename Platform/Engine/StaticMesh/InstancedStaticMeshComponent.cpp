/*
 * Keeps a list of component-relative instance transforms and, while the physics state exists, a
 * parallel list of bodies in the collision scene. The two lists must stay aligned: slot N of
 * InstanceBodies belongs to entry N of PerInstanceSMData, and each body also stores that index.
 * Edits change the transforms first, then the bodies, and finish with OnInstancesChanged and
 * UpdateBounds, so that derived classes and the bounds see the finished list. InitInstanceBody and
 * RemoveInstanceBody are where bodies enter and leave the scene, whether through an edit or
 * through the physics state being created or destroyed.
 */
#include "Engine/StaticMesh/InstancedStaticMeshComponent.h"

#include "Engine/StaticMesh/StaticMesh.h"

namespace
{
// Tests the smallest absolute component, so a mirrored scale such as (-1, 1, 1) counts as having
// volume while (1, 1, 0) does not.
bool HasVolume(const FVector& Scale)
{
	return Scale.GetAbsMin() > 1.e-6;
}
} // namespace

int32 UInstancedStaticMeshComponent::AddInstance(const FTransform& InstanceTransform, bool bWorldSpace)
{
	const int32 Index = AddInstanceInternal(InstanceTransform, bWorldSpace);
	OnInstancesChanged();
	UpdateBounds();
	MarkRenderStateDirty();
	return Index;
}

TArray<int32> UInstancedStaticMeshComponent::AddInstances(const TArray<FTransform>& InstanceTransforms, bool bShouldReturnIndices,
	bool bWorldSpace, bool bUpdateNavigation)
{
	TArray<int32> NewIndices;
	if (InstanceTransforms.Num() == 0)
	{
		return NewIndices;
	}
	if (bShouldReturnIndices)
	{
		NewIndices.Reserve(InstanceTransforms.Num());
	}
	// Room for the whole batch is made up front, so the appends below need not regrow the array
	// one by one.
	PerInstanceSMData.Reserve(PerInstanceSMData.Num() + InstanceTransforms.Num());
	for (const FTransform& InstanceTransform : InstanceTransforms)
	{
		const int32 Index = AddInstanceInternal(InstanceTransform, bWorldSpace);
		if (bShouldReturnIndices)
		{
			NewIndices.Add(Index);
		}
	}
	OnInstancesChanged();
	UpdateBounds();
	MarkRenderStateDirty();
	return NewIndices;
}

// The caller must follow up with OnInstancesChanged, UpdateBounds and MarkRenderStateDirty; this
// lets AddInstances do so once for a whole batch.
int32 UInstancedStaticMeshComponent::AddInstanceInternal(const FTransform& InstanceTransform, bool bWorldSpace)
{
	FInstancedStaticMeshInstanceData& Data = PerInstanceSMData.Emplace_GetRef();
	// GetRelativeTransform undoes the component transform, the reverse of the product in
	// GetInstanceWorldTransform.
	Data.Transform = bWorldSpace ? InstanceTransform.GetRelativeTransform(GetComponentTransform()) : InstanceTransform;
	const int32 Index = PerInstanceSMData.Num() - 1;
	if (IsPhysicsStateCreated())
	{
		// The slot is added even when the instance gets no body, because a missing slot would
		// shift every later body off its instance.
		InstanceBodies.SetNum(PerInstanceSMData.Num());
		if (HasVolume(GetInstanceWorldTransform(Index).GetScale3D()))
		{
			InstanceBodies[Index] = MakeUnique<FBodyInstance>();
			InitInstanceBody(Index, InstanceBodies[Index].Get());
		}
	}
	return Index;
}

bool UInstancedStaticMeshComponent::RemoveInstance(int32 InstanceIndex)
{
	if (!IsValidInstance(InstanceIndex))
	{
		return false;
	}
	PerInstanceSMData.RemoveAt(InstanceIndex);
	if (InstanceBodies.IsValidIndex(InstanceIndex))
	{
		if (InstanceBodies[InstanceIndex])
		{
			// The body has to leave the scene before RemoveAt destroys the slot, which holds the
			// only record here of its BodyId.
			RemoveInstanceBody(*InstanceBodies[InstanceIndex]);
		}
		InstanceBodies.RemoveAt(InstanceIndex);
		// Bodies behind the gap moved down with their instances and need their stored index
		// corrected: after removing 1 out of 0 to 3, the bodies that carried 2 and 3 carry 1 and
		// 2.
		for (int32 Index = InstanceIndex; Index < InstanceBodies.Num(); ++Index)
		{
			if (InstanceBodies[Index])
			{
				InstanceBodies[Index]->InstanceBodyIndex = Index;
			}
		}
	}
	OnInstancesChanged();
	UpdateBounds();
	MarkRenderStateDirty();
	return true;
}

bool UInstancedStaticMeshComponent::UpdateInstanceTransform(int32 InstanceIndex, const FTransform& NewInstanceTransform, bool bWorldSpace,
	bool bMarkRenderStateDirty, bool bTeleport)
{
	if (!IsValidInstance(InstanceIndex))
	{
		return false;
	}
	// Read before the transform is overwritten, since the comparison below needs the previous
	// scale.
	const FVector OldScale = PerInstanceSMData[InstanceIndex].Transform.GetScale3D();
	PerInstanceSMData[InstanceIndex].Transform = bWorldSpace ? NewInstanceTransform.GetRelativeTransform(GetComponentTransform()) : NewInstanceTransform;
	if (IsPhysicsStateCreated() && InstanceBodies.IsValidIndex(InstanceIndex))
	{
		const FTransform World = GetInstanceWorldTransform(InstanceIndex);
		TUniquePtr<FBodyInstance>& Slot = InstanceBodies[InstanceIndex];
		FCollisionScene* Scene = GetScene();
		// With an unchanged scale the existing body is simply moved. Both sides are world scales:
		// an instance scale of 2 under a component scale of 3 compares as 6.
		if (Scene != nullptr && Slot && Slot->IsValidBodyInstance() && World.GetScale3D().Equals(OldScale * GetComponentTransform().GetScale3D(), 1.e-6))
		{
			Scene->SetBodyTransform(Slot->BodyId, World.GetLocation(), World.GetRotation());
		}
		else if (HasVolume(World.GetScale3D()))
		{
			// The scale lives in the geometry: a new body.
			if (!Slot)
			{
				Slot = MakeUnique<FBodyInstance>();
			}
			InitInstanceBody(InstanceIndex, Slot.Get());
		}
		else if (Slot)
		{
			RemoveInstanceBody(*Slot);
			Slot.Reset();
		}
	}
	OnInstancesChanged();
	UpdateBounds();
	if (bMarkRenderStateDirty)
	{
		MarkRenderStateDirty();
	}
	return true;
}

void UInstancedStaticMeshComponent::ClearInstances()
{
	// Scene bodies are removed while their slots still exist; resetting the array first would lose
	// the ids needed to remove them.
	for (TUniquePtr<FBodyInstance>& Slot : InstanceBodies)
	{
		if (Slot)
		{
			RemoveInstanceBody(*Slot);
		}
	}
	InstanceBodies.Reset();
	PerInstanceSMData.Reset();
	OnInstancesChanged();
	UpdateBounds();
	MarkRenderStateDirty();
}

bool UInstancedStaticMeshComponent::GetInstanceTransform(int32 InstanceIndex, FTransform& OutInstanceTransform, bool bWorldSpace) const
{
	if (!IsValidInstance(InstanceIndex))
	{
		return false;
	}
	OutInstanceTransform = bWorldSpace ? GetInstanceWorldTransform(InstanceIndex) : PerInstanceSMData[InstanceIndex].Transform;
	return true;
}

FTransform UInstancedStaticMeshComponent::GetInstanceWorldTransform(int32 InstanceIndex) const
{
	// The instance transform applies first, then the component's. The index is not checked here,
	// so callers must pass a valid one.
	return PerInstanceSMData[InstanceIndex].Transform * GetComponentTransform();
}

// BoneName and bGetWelded play no part in the choice; Index alone decides.
FBodyInstance* UInstancedStaticMeshComponent::GetBodyInstance(FName BoneName, bool bGetWelded, int32 Index) const
{
	if (Index == INDEX_NONE)
	{
		return const_cast<FBodyInstance*>(&BodyInstance);
	}
	return InstanceBodies.IsValidIndex(Index) ? InstanceBodies[Index].Get() : nullptr;
}

bool UInstancedStaticMeshComponent::ShouldCreatePhysicsState() const
{
	return Super::ShouldCreatePhysicsState() && GetStaticMesh() != nullptr;
}

void UInstancedStaticMeshComponent::InitInstanceBody(int32 InstanceIdx, FBodyInstance* InBodyInstance)
{
	if (InBodyInstance == nullptr || !IsValidInstance(InstanceIdx))
	{
		return;
	}
	// Any earlier body is dropped first, so calling this again for the same slot, as a scale
	// change does, replaces the body instead of adding a second one.
	RemoveInstanceBody(*InBodyInstance);
	InBodyInstance->CopyBodyInstancePropertiesFrom(BodyInstance);
	// Set after the copy so that owner and index are those of this instance, whatever the copy
	// brings along.
	InBodyInstance->OwnerComponent = this;
	InBodyInstance->InstanceBodyIndex = InstanceIdx;
	if (!IsPhysicsStateCreated())
	{
		return;
	}
	const FTransform World = GetInstanceWorldTransform(InstanceIdx);
	if (!HasVolume(World.GetScale3D()))
	{
		return;
	}
	FCollisionBodyDesc Desc;
	// Without any geometry the BodyId stays cleared, and the instance has settings but nothing in
	// the scene.
	if (BuildMeshGeometry(World.GetScale3D(), Desc))
	{
		InBodyInstance->BodyId = AddBodyToScene(*InBodyInstance, Desc, World);
	}
}

// The id is cleared even when there is no scene, so a second call for the same body does nothing.
void UInstancedStaticMeshComponent::RemoveInstanceBody(FBodyInstance& Body)
{
	if (Body.BodyId.IsValid())
	{
		if (FCollisionScene* Scene = GetScene())
		{
			Scene->RemoveBody(Body.BodyId);
		}
	}
	Body.BodyId = FCollisionBodyId();
}

void UInstancedStaticMeshComponent::OnCreatePhysicsState()
{
	InstanceBodies.Reset();
	// Creates one empty slot per instance; the loop then fills those whose world scale has volume.
	InstanceBodies.SetNum(PerInstanceSMData.Num());
	for (int32 Index = 0; Index < PerInstanceSMData.Num(); ++Index)
	{
		if (HasVolume(GetInstanceWorldTransform(Index).GetScale3D()))
		{
			InstanceBodies[Index] = MakeUnique<FBodyInstance>();
			InitInstanceBody(Index, InstanceBodies[Index].Get());
		}
	}
}

void UInstancedStaticMeshComponent::OnDestroyPhysicsState()
{
	for (TUniquePtr<FBodyInstance>& Slot : InstanceBodies)
	{
		if (Slot)
		{
			RemoveInstanceBody(*Slot);
		}
	}
	InstanceBodies.Reset();
}

void UInstancedStaticMeshComponent::SendPhysicsTransform()
{
	FCollisionScene* Scene = GetScene();
	if (Scene == nullptr)
	{
		return;
	}
	// Sends location and rotation only, because scale is built into each body's geometry. Empty
	// slots and instances without a scene body are skipped.
	for (int32 Index = 0; Index < InstanceBodies.Num(); ++Index)
	{
		if (InstanceBodies[Index] && InstanceBodies[Index]->IsValidBodyInstance() && IsValidInstance(Index))
		{
			const FTransform World = GetInstanceWorldTransform(Index);
			Scene->SetBodyTransform(InstanceBodies[Index]->BodyId, World.GetLocation(), World.GetRotation());
		}
	}
}

void UInstancedStaticMeshComponent::OnBodySettingsChanged()
{
	for (TUniquePtr<FBodyInstance>& Slot : InstanceBodies)
	{
		if (Slot)
		{
			// Each instance holds its own copy of the settings, so the copy must be refreshed
			// before the scene is updated from it.
			Slot->CopyBodyInstancePropertiesFrom(BodyInstance);
			UpdateBodyInstanceInScene(*Slot);
		}
	}
}

FBox UInstancedStaticMeshComponent::GetInstanceLocalBox(int32 InstanceIndex) const
{
	const FTransform& Instance = PerInstanceSMData[InstanceIndex].Transform;
	// The scale is already in the box, so the transform adds only rotation and location; applying
	// scale here again would count it twice.
	return TransformBoxNoScale(GetScaledMeshBox(Instance.GetScale3D()), Instance);
}

FBoxSphereBounds UInstancedStaticMeshComponent::CalcBounds(const FTransform& LocalToWorld) const
{
	FBox World(ForceInit);
	for (int32 Index = 0; Index < PerInstanceSMData.Num(); ++Index)
	{
		// Uses the LocalToWorld passed in instead of the component's current transform, so the
		// bounds answer for whatever placement the caller asks about.
		const FTransform InstanceWorld = PerInstanceSMData[Index].Transform * LocalToWorld;
		World += TransformBoxNoScale(GetScaledMeshBox(InstanceWorld.GetScale3D()), InstanceWorld);
	}
	if (!World.IsValid)
	{
		return FBoxSphereBounds(LocalToWorld.GetLocation(), FVector(0.0, 0.0, 0.0), 0.0);
	}
	return FBoxSphereBounds(World);
}

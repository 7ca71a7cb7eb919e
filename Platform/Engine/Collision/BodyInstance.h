// FBodyInstance: the collision settings of a primitive component (profile, enable mode, object type,
// per-channel responses, physical material override) and the id of its body in the world's scene.
// Setting a profile copies the profile's enable mode, object type and responses; changing any of them
// afterwards makes the settings "Custom", as the engine does.
// A component may own several bodies (one per instance of an instanced mesh); each body instance knows
// its component and instance index, so that a change of its filter reaches its own body in the scene.
// Leaves out: simulation settings (mass, damping, constraints), welding and bone bodies.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/String/Name.h"
#include "Object/UObject/Class.h"
#include "Object/UObject/WeakObjectPtr.h"
#include "Physics/CollisionTypes.h"
#include "Physics/Scene/CollisionScene.h"

class UPhysicalMaterial;
class UPrimitiveComponent;

struct FBodyInstance
{
	KSTRUCT(FBodyInstance, KPROPERTY(CollisionProfileName, CPF_Edit))

	FBodyInstance();
	/** Copies carry the settings only: a body in the scene belongs to exactly one body instance, so a copy
	 *  has none, and assigning settings to a body instance with a body updates that body. */
	FBodyInstance(const FBodyInstance& Other);
	FBodyInstance& operator=(const FBodyInstance& Other);
	bool operator==(const FBodyInstance&) const = default;

	/** False (settings unchanged, logged) for a profile the config does not define. */
	bool SetCollisionProfileName(FName InCollisionProfileName);
	FName GetCollisionProfileName() const { return CollisionProfileName; }

	/** With bUpdatePhysicsFilterData, a body already in the scene takes the new type at once. */
	void SetCollisionEnabled(ECollisionEnabled::Type NewType, bool bUpdatePhysicsFilterData = true);
	ECollisionEnabled::Type GetCollisionEnabled() const { return CollisionEnabled; }
	void SetObjectType(ECollisionChannel Channel);
	ECollisionChannel GetObjectType() const { return ObjectType; }
	void SetResponseToChannel(ECollisionChannel Channel, ECollisionResponse NewResponse);
	void SetResponseToAllChannels(ECollisionResponse NewResponse);
	void SetResponseToChannels(const FCollisionResponseContainer& NewResponses);
	ECollisionResponse GetResponseToChannel(ECollisionChannel Channel) const { return ResponseToChannels.GetResponse(Channel); }
	const FCollisionResponseContainer& GetResponseToChannels() const { return ResponseToChannels; }

	FCollisionBodyFilter MakeFilter(EComponentMobility::Type Mobility) const;

	/** Copies the collision settings of another body instance (profile, enable mode, object type,
	 *  responses, material, hit-event flag); this body's component, index and scene body are kept. */
	void CopyBodyInstancePropertiesFrom(const FBodyInstance& FromInst);
	/** Pushes the current filter to this body in its component's scene (nothing without a body); for a
	 *  component's own body instance, to every body of the component. */
	void UpdatePhysicsFilterData();
	/** True while the body is in a scene. */
	bool IsValidBodyInstance() const { return BodyId.IsValid(); }

	/** Whether the physics simulation would report hits of this body. Kept as a setting: the scene runs
	 *  no simulation, so no hit event is ever sent. */
	void SetInstanceNotifyRBCollision(bool bNewNotifyCollision) { bNotifyRigidBodyCollision = bNewNotifyCollision; }
	bool bNotifyRigidBodyCollision = false;

	TWeakObjectPtr<UPhysicalMaterial> PhysMaterialOverride;
	/** The body in the owning world's scene while the component is registered. */
	FCollisionBodyId BodyId;
	/** The component whose body this is, and its instance index (INDEX_NONE for the component's own). */
	TWeakObjectPtr<UPrimitiveComponent> OwnerComponent;
	int32 InstanceBodyIndex = INDEX_NONE;

private:
	void MarkCustom();

	FName CollisionProfileName;
	ECollisionEnabled::Type CollisionEnabled = ECollisionEnabled::QueryAndPhysics;
	ECollisionChannel ObjectType = ECC_WorldStatic;
	FCollisionResponseContainer ResponseToChannels;
};

// FBodyInstance: the collision settings of a primitive component (profile, enable mode, object type,
// per-channel responses, physical material override) and the id of its body in the world's scene.
// Setting a profile copies the profile's enable mode, object type and responses; changing any of them
// afterwards makes the settings "Custom", as the engine does.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/String/Name.h"
#include "Object/UObject/WeakObjectPtr.h"
#include "Physics/CollisionTypes.h"
#include "Physics/Scene/CollisionScene.h"

class UPhysicalMaterial;

struct FBodyInstance
{
	FBodyInstance();

	/** False (settings unchanged, logged) for a profile the config does not define. */
	bool SetCollisionProfileName(FName InCollisionProfileName);
	FName GetCollisionProfileName() const { return CollisionProfileName; }

	void SetCollisionEnabled(ECollisionEnabled::Type NewType);
	ECollisionEnabled::Type GetCollisionEnabled() const { return CollisionEnabled; }
	void SetObjectType(ECollisionChannel Channel);
	ECollisionChannel GetObjectType() const { return ObjectType; }
	void SetResponseToChannel(ECollisionChannel Channel, ECollisionResponse NewResponse);
	void SetResponseToAllChannels(ECollisionResponse NewResponse);
	void SetResponseToChannels(const FCollisionResponseContainer& NewResponses);
	ECollisionResponse GetResponseToChannel(ECollisionChannel Channel) const { return ResponseToChannels.GetResponse(Channel); }
	const FCollisionResponseContainer& GetResponseToChannels() const { return ResponseToChannels; }

	FCollisionBodyFilter MakeFilter(EComponentMobility::Type Mobility) const;

	TWeakObjectPtr<UPhysicalMaterial> PhysMaterialOverride;
	/** The body in the owning world's scene while the component is registered. */
	FCollisionBodyId BodyId;

private:
	void MarkCustom();

	FName CollisionProfileName;
	ECollisionEnabled::Type CollisionEnabled = ECollisionEnabled::QueryAndPhysics;
	ECollisionChannel ObjectType = ECC_WorldStatic;
	FCollisionResponseContainer ResponseToChannels;
};

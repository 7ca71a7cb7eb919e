/*
 * Keeps the collision settings of a body and the profile name that describes them in step.
 * Applying a profile overwrites the enable mode, object type and responses together, while
 * changing one of them alone turns the name to custom. Assignment and, by default,
 * SetCollisionEnabled also push the result to the scene through the owning component; the other
 * setters change stored values only and push nothing themselves.
 */
#include "Engine/Collision/BodyInstance.h"

#include "Engine/Collision/PrimitiveComponent.h"

#include "Physics/Queries/CollisionProfile.h"
#include "Physics/Scene/PhysicsLog.h"

FBodyInstance::FBodyInstance() : CollisionProfileName(UCollisionProfile::CustomCollisionProfileName()) {}

// Delegating to the default constructor leaves the copy without component, index or scene body
// before the settings are taken over.
FBodyInstance::FBodyInstance(const FBodyInstance& Other) : FBodyInstance()
{
	CopyBodyInstancePropertiesFrom(Other);
}

FBodyInstance& FBodyInstance::operator=(const FBodyInstance& Other)
{
	if (&Other != this)
	{
		CopyBodyInstancePropertiesFrom(Other);
		UpdatePhysicsFilterData();
	}
	return *this;
}

bool FBodyInstance::SetCollisionProfileName(FName InCollisionProfileName)
{
	// Filled as a local first, so that a failed lookup leaves every setting as it was.
	FCollisionResponseTemplate Template;
	if (!UCollisionProfile::Get()->GetProfileTemplate(InCollisionProfileName, Template))
	{
		UE_LOG(LogPhysics, Warning, TEXT("Collision profile '%s' is not defined; the body keeps its settings"),
			*InCollisionProfileName.ToString());
		return false;
	}
	// The fields are written directly because the setters would mark the settings custom and lose
	// the profile name just stored.
	CollisionProfileName = InCollisionProfileName;
	CollisionEnabled = Template.CollisionEnabled;
	ObjectType = Template.ObjectType;
	ResponseToChannels = Template.ResponseToChannels;
	return true;
}

void FBodyInstance::MarkCustom()
{
	CollisionProfileName = UCollisionProfile::CustomCollisionProfileName();
}

void FBodyInstance::SetCollisionEnabled(ECollisionEnabled::Type NewType, bool bUpdatePhysicsFilterData)
{
	// Setting the value already in use keeps the profile name.
	if (CollisionEnabled != NewType)
	{
		CollisionEnabled = NewType;
		MarkCustom();
	}
	// Also runs when the type did not change, and so carries over earlier changes made by setters
	// that do not push.
	if (bUpdatePhysicsFilterData)
	{
		UpdatePhysicsFilterData();
	}
}

void FBodyInstance::CopyBodyInstancePropertiesFrom(const FBodyInstance& FromInst)
{
	if (&FromInst == this)
	{
		return;
	}
	CollisionProfileName = FromInst.CollisionProfileName;
	CollisionEnabled = FromInst.CollisionEnabled;
	ObjectType = FromInst.ObjectType;
	ResponseToChannels = FromInst.ResponseToChannels;
	PhysMaterialOverride = FromInst.PhysMaterialOverride;
	bNotifyRigidBodyCollision = FromInst.bNotifyRigidBodyCollision;
}

void FBodyInstance::UpdatePhysicsFilterData()
{
	UPrimitiveComponent* Component = OwnerComponent.Get();
	if (Component == nullptr)
	{
		return;
	}
	// Both tests are needed: a separate body instance can have INDEX_NONE too, and its settings
	// must not spread to the component's other bodies.
	if (InstanceBodyIndex == INDEX_NONE && &Component->BodyInstance == this)
	{
		// The component's own settings reach every body it has.
		Component->UpdateBodiesFromBodyInstance();
	}
	else
	{
		Component->UpdateBodyInstanceInScene(*this);
	}
}

void FBodyInstance::SetObjectType(ECollisionChannel Channel)
{
	if (ObjectType != Channel)
	{
		ObjectType = Channel;
		MarkCustom();
	}
}

void FBodyInstance::SetResponseToChannel(ECollisionChannel Channel, ECollisionResponse NewResponse)
{
	if (ResponseToChannels.SetResponse(Channel, NewResponse))
	{
		MarkCustom();
	}
}

void FBodyInstance::SetResponseToAllChannels(ECollisionResponse NewResponse)
{
	if (ResponseToChannels.SetAllChannels(NewResponse))
	{
		MarkCustom();
	}
}

void FBodyInstance::SetResponseToChannels(const FCollisionResponseContainer& NewResponses)
{
	// Compared first, so that assigning the same responses again does not turn a named profile
	// into custom.
	if (!(ResponseToChannels == NewResponses))
	{
		ResponseToChannels = NewResponses;
		MarkCustom();
	}
}

// Mobility comes from the caller because it is not one of the settings held here. The filter is a
// snapshot, so later changes need a new one.
FCollisionBodyFilter FBodyInstance::MakeFilter(EComponentMobility::Type Mobility) const
{
	FCollisionBodyFilter Filter;
	Filter.ObjectType = ObjectType;
	Filter.Responses = ResponseToChannels;
	Filter.CollisionEnabled = CollisionEnabled;
	Filter.Mobility = Mobility;
	return Filter;
}

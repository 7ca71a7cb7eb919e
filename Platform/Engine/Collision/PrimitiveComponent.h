// UPrimitiveComponent: a scene component with a collision body in its world's collision scene. The body
// is created on register, follows every transform change and is removed on unregister or destruction;
// changes of profile, responses, object type, mobility or material update it in place, and a change of
// geometry (a derived component's setters) rebuilds it.
// Derived components describe their geometry in BuildCollisionGeometry, scaled by the component scale.
// Leaves out: overlap events (the setting is kept, no event is sent), physics simulation, rendering.
//
// Game thread only (queries on the scene itself may run on any thread).
#pragma once

#include "Engine/Components/SceneComponent.h"
#include "Engine/Collision/BodyInstance.h"
#include "Physics/CollisionQueryParams.h"
#include "Physics/CollisionShape.h"
#include "Physics/Scene/CollisionScene.h"

class UPhysicalMaterial;
class UWorld;

class UPrimitiveComponent : public USceneComponent
{
	KCLASS(UPrimitiveComponent, USceneComponent, KPROPERTY(bGenerateOverlapEvents))

public:
	UPrimitiveComponent();

	FBodyInstance BodyInstance;

	void SetCollisionProfileName(FName InCollisionProfileName, bool bUpdateOverlaps = true);
	FName GetCollisionProfileName() const { return BodyInstance.GetCollisionProfileName(); }
	void SetCollisionEnabled(ECollisionEnabled::Type NewType);
	ECollisionEnabled::Type GetCollisionEnabled() const { return BodyInstance.GetCollisionEnabled(); }
	bool IsCollisionEnabled() const { return GetCollisionEnabled() != ECollisionEnabled::NoCollision; }
	bool IsQueryCollisionEnabled() const { return ECollisionEnabled::IsQueryEnabled(GetCollisionEnabled()); }
	void SetCollisionObjectType(ECollisionChannel Channel);
	ECollisionChannel GetCollisionObjectType() const { return BodyInstance.GetObjectType(); }
	void SetCollisionResponseToChannel(ECollisionChannel Channel, ECollisionResponse NewResponse);
	void SetCollisionResponseToAllChannels(ECollisionResponse NewResponse);
	void SetCollisionResponseToChannels(const FCollisionResponseContainer& NewResponses);
	ECollisionResponse GetCollisionResponseToChannel(ECollisionChannel Channel) const { return BodyInstance.GetResponseToChannel(Channel); }
	const FCollisionResponseContainer& GetCollisionResponseToChannels() const { return BodyInstance.GetResponseToChannels(); }

	/** Whether the component takes part in overlap events. Kept as the component's setting for the code that
	 *  reads it back; the scene itself dispatches no overlap events (it runs no simulation). */
	void SetGenerateOverlapEvents(bool bInGenerateOverlapEvents) { bGenerateOverlapEvents = bInGenerateOverlapEvents; }
	bool GetGenerateOverlapEvents() const { return bGenerateOverlapEvents; }

	void SetMobility(EComponentMobility::Type NewMobility);
	EComponentMobility::Type GetMobility() const { return Mobility; }
	bool IsMovable() const { return Mobility == EComponentMobility::Movable; }

	void SetPhysMaterialOverride(UPhysicalMaterial* NewPhysMaterial);
	UPhysicalMaterial* GetPhysMaterialOverride() const;

	/** Which geometry complex and simple queries use (meshes with both). */
	void SetCollisionTraceFlag(ECollisionTraceFlag NewFlag);
	ECollisionTraceFlag GetCollisionTraceFlag() const { return TraceFlag; }

	/** The component's own shape for queries (box, sphere or capsule; meshes give their bounding box). */
	virtual FCollisionShape GetCollisionShape(float Inflation = 0.f) const { return FCollisionShape::LineShape(); }
	/** Query parameters for a sweep of this component: its responses, its ignore list, simple collision. */
	void InitSweepCollisionParams(FCollisionQueryParams& OutParams, FCollisionResponseParams& OutResponseParam) const;

	/** Actors and components that sweeps of this component skip. */
	TArray<AActor*> MoveIgnoreActors;
	TArray<UPrimitiveComponent*> MoveIgnoreComponents;

	bool HasValidPhysicsState() const { return BodyInstance.BodyId.IsValid(); }
	/** Removes and re-adds the body (after a geometry change). */
	void RecreatePhysicsState();
	/** World bounds of the body; an invalid box without one. */
	FBox GetBodyBounds() const;

protected:
	/** The geometry of the body in component space, scale applied. False when there is none to add. */
	virtual bool BuildCollisionGeometry(FCollisionBodyDesc& OutDesc) const { return false; }

	void OnRegister() override;
	void OnUnregister() override;
	void OnComponentDestroyed(bool bDestroyingHierarchy) override;
	void OnUpdateTransform(EUpdateTransformFlags UpdateTransformFlags, ETeleportType Teleport) override;

	EComponentMobility::Type Mobility = EComponentMobility::Movable;
	ECollisionTraceFlag TraceFlag = CTF_UseDefault;
	bool bGenerateOverlapEvents = true;

private:
	void CreatePhysicsState();
	void DestroyPhysicsState();
	void UpdateBodyFilter();
	FCollisionScene* GetScene() const;

	TWeakObjectPtr<UWorld> PhysicsWorld;
	/** Scale the body's geometry was built with; a scale change rebuilds the body. */
	FVector BuiltScale = FVector(1.0, 1.0, 1.0);
};

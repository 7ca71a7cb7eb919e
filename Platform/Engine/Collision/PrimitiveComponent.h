// UPrimitiveComponent: a scene component with collision bodies in its world's collision scene. The
// physics state (the component's own body, or one body per instance in instanced meshes) is created on
// register, follows every transform change and is removed on unregister or destruction; changes of
// profile, responses, object type, mobility or material update the bodies in place, and a change of
// geometry (a derived component's setters) rebuilds them.
// Derived components describe their geometry in BuildCollisionGeometry, scaled by the component scale.
// The component also caches its world bounds (UpdateBounds), and keeps visibility, the hit-event flag,
// shadow, draw-distance, world-position-offset and custom-primitive-data settings for the code that
// reads them back, and carries asset user data.
// It records when a player's view last saw it (render visibility: bounds against the view frustum).
// Leaves out: overlap and hit events (the settings are kept, no event is sent), physics simulation,
// deferred or asynchronous physics-state creation, drawing and occlusion.
//
// Game thread only (queries on the scene itself may run on any thread).
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Math/Color.h"
#include "Engine/Components/SceneComponent.h"
#include "Engine/Collision/BodyInstance.h"
#include "Engine/Collision/BoxSphereBounds.h"
#include "Engine/StaticMesh/Interface_AssetUserData.h"
#include "Physics/CollisionQueryParams.h"
#include "Physics/CollisionShape.h"
#include "Physics/Scene/CollisionScene.h"

class UMaterialInstanceDynamic;
class UMaterialInterface;
class UPhysicalMaterial;
class UWorld;

/** Per-primitive floats handed to materials (indices chosen by the content). */
struct FCustomPrimitiveData
{
	TArray<float> Data;
};

class UPrimitiveComponent : public USceneComponent, public IInterface_AssetUserData
{
	KCLASS(UPrimitiveComponent, USceneComponent, KPROPERTY(bGenerateOverlapEvents))

public:
	UPrimitiveComponent();

	FBodyInstance BodyInstance;
	/** World bounds as of the last UpdateBounds (register, move, geometry change). */
	FBoxSphereBounds Bounds;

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
	/** Whether the simulation would report hits of the component's bodies (kept, never sent). */
	void SetNotifyRigidBodyCollision(bool bNewNotifyRigidBodyCollision);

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
	/** Adds the actor to MoveIgnoreActors once (true) or removes every occurrence (false); null is ignored. */
	void IgnoreActorWhenMoving(AActor* Actor, bool bShouldIgnore);

	/** Whether the component may take part in navigation generation; a change marks the navigation
	 *  around the component for a rebuild. */
	void SetCanEverAffectNavigation(bool bRelevant);
	bool CanEverAffectNavigation() const { return bCanEverAffectNavigation; }

	/**
	 * The body instance for a bone, welded flag and instance index. Components without instances have one
	 * body and answer it for every index; instanced meshes answer the instance's body (null for an index
	 * without one) and their own settings for INDEX_NONE. Bones and welding do not exist here.
	 */
	virtual FBodyInstance* GetBodyInstance(FName BoneName = NAME_None, bool bGetWelded = true, int32 Index = INDEX_NONE) const;

	/** Whether registering (or RecreatePhysicsState) makes bodies: registered, in a world, not being destroyed. */
	virtual bool ShouldCreatePhysicsState() const;
	bool IsPhysicsStateCreated() const { return bPhysicsStateCreated; }
	/** Makes the bodies when ShouldCreatePhysicsState allows it (replacing existing ones). */
	void CreatePhysicsState();
	void DestroyPhysicsState();
	/** Removes and re-adds the bodies (after a geometry change); nothing while unregistered. */
	void RecreatePhysicsState();
	/** True while the component's own body is in the scene. */
	bool HasValidPhysicsState() const { return BodyInstance.BodyId.IsValid(); }
	/** World bounds of the component's own body; an invalid box without one. */
	FBox GetBodyBounds() const;
	/** After BodyInstance was changed directly: every body of the component takes its settings. */
	void UpdateBodiesFromBodyInstance() { OnBodySettingsChanged(); }
	/** Sends a body instance's current filter and material to its body in the scene. */
	void UpdateBodyInstanceInScene(const FBodyInstance& Body);

	/** Recomputes Bounds from the component's geometry and world transform. */
	void UpdateBounds();
	/** World bounds at the given transform's location and rotation; the geometry carries the component's
	 *  own scale. Zero bounds at the location for a component without geometry. */
	virtual FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const;

	/** Visibility: hidden components are left out of visible bounds. */
	void SetVisibility(bool bNewVisibility, bool bPropagateToChildren = false);
	bool IsVisible() const { return bVisible; }
	void SetHiddenInGame(bool bNewHiddenInGame) { bHiddenInGame = bNewHiddenInGame; }
	bool bHiddenInGame = false;

	/** Render visibility: the game time of the last frame a local player's view saw the component's bounds
	 *  while it was visible (hidden components are never seen); -1000 before any. The world stamps it
	 *  after the frame's camera update. */
	float GetLastRenderTime() const { return LastRenderTime; }
	float GetLastRenderTimeOnScreen() const { return LastRenderTimeOnScreen; }
	void SetLastRenderTime(float InLastRenderTime)
	{
		LastRenderTime = InLastRenderTime;
		LastRenderTimeOnScreen = InLastRenderTime;
	}
	/** Seen within the last Tolerance seconds of game time. */
	bool WasRecentlyRendered(float Tolerance = 0.2f) const;

	/** Materials by slot (element). A plain primitive has none; mesh components answer their slots. */
	virtual int32 GetNumMaterials() const { return 0; }
	virtual UMaterialInterface* GetMaterial(int32 ElementIndex) const { return nullptr; }
	virtual void SetMaterial(int32 ElementIndex, UMaterialInterface* Material) {}
	virtual void SetMaterialByName(FName MaterialSlotName, UMaterialInterface* Material) {}
	virtual TArray<FName> GetMaterialSlotNames() const { return TArray<FName>(); }
	virtual int32 GetMaterialIndex(FName MaterialSlotName) const { return INDEX_NONE; }
	/**
	 * A dynamic instance in a slot: of SourceMaterial, else of the slot's current material. A slot that
	 * already shows a dynamic instance of that material keeps it (it is returned, not wrapped again);
	 * otherwise a new instance (outer: this component) is made and set in the slot. Null when there is
	 * no material to start from.
	 */
	UMaterialInstanceDynamic* CreateDynamicMaterialInstance(int32 ElementIndex, UMaterialInterface* SourceMaterial = nullptr,
		FName OptionalName = NAME_None);
	UMaterialInstanceDynamic* CreateAndSetMaterialInstanceDynamic(int32 ElementIndex)
	{
		return CreateDynamicMaterialInstance(ElementIndex);
	}
	UMaterialInstanceDynamic* CreateAndSetMaterialInstanceDynamicFromMaterial(int32 ElementIndex, UMaterialInterface* Parent)
	{
		return CreateDynamicMaterialInstance(ElementIndex, Parent);
	}

	// Presentation settings, kept for the code that reads them back (nothing is drawn).
	void SetCastShadow(bool bNewCastShadow) { CastShadow = bNewCastShadow; }
	void SetCullDistance(float NewCullDistance) { LDMaxDrawDistance = NewCullDistance; }
	void SetEvaluateWorldPositionOffset(bool bNewValue) { bEvaluateWorldPositionOffset = bNewValue; }
	/** Runtime custom primitive data; the list grows with zeros to reach the index. Negative indices are ignored. */
	void SetCustomPrimitiveDataFloat(int32 DataIndex, float Value);
	/** Four values from DataIndex on: R, G, B, A. */
	void SetCustomPrimitiveDataColor(int32 DataIndex, const FLinearColor& Value);
	/** The defaults an asset or level stores (what the editor writes). */
	void SetDefaultCustomPrimitiveDataFloat(int32 DataIndex, float Value);
	void SetDefaultCustomPrimitiveDataColor(int32 DataIndex, const FLinearColor& Value);
	const FCustomPrimitiveData& GetCustomPrimitiveData() const { return CustomPrimitiveData; }
	const FCustomPrimitiveData& GetDefaultCustomPrimitiveData() const { return CustomPrimitiveDataInternal; }
	bool CastShadow = true;
	float LDMaxDrawDistance = 0.f;
	int32 WorldPositionOffsetDisableDistance = 0;
	bool bEvaluateWorldPositionOffset = true;
	bool bAffectDistanceFieldLighting = true;

	// IInterface_AssetUserData
	void AddAssetUserData(UAssetUserData* InUserData) override { FAssetUserDataList::Add(AssetUserData, InUserData); }
	UAssetUserData* GetAssetUserDataOfClass(const UClass* InUserDataClass) override { return FAssetUserDataList::GetOfClass(AssetUserData, InUserDataClass); }
	void RemoveUserDataOfClass(const UClass* InUserDataClass) override { FAssetUserDataList::RemoveOfClass(AssetUserData, InUserDataClass); }
	const TArray<UAssetUserData*>* GetAssetUserDataArray() const override { return &AssetUserData; }

protected:
	/** The geometry of the body in component space, scale applied. False when there is none to add. */
	virtual bool BuildCollisionGeometry(FCollisionBodyDesc& OutDesc) const { return false; }
	/** Adds the bodies of the physics state (default: the component's own body). */
	virtual void OnCreatePhysicsState();
	/** Removes them. */
	virtual void OnDestroyPhysicsState();
	/** Moves the bodies to the component's current transform (same scale). */
	virtual void SendPhysicsTransform();
	/** After a change of the component's collision settings: brings its bodies up to date. */
	virtual void OnBodySettingsChanged();

	/** A body for the settings at the world transform (location and rotation; scale is in the geometry),
	 *  added to the scene. An invalid id when the scene refuses the geometry. */
	FCollisionBodyId AddBodyToScene(const FBodyInstance& Settings, FCollisionBodyDesc& Desc, const FTransform& WorldTransform);
	FCollisionScene* GetScene() const;

	void OnRegister() override;
	void OnUnregister() override;
	void OnComponentDestroyed(bool bDestroyingHierarchy) override;
	void OnUpdateTransform(EUpdateTransformFlags UpdateTransformFlags, ETeleportType Teleport) override;

	EComponentMobility::Type Mobility = EComponentMobility::Movable;
	ECollisionTraceFlag TraceFlag = CTF_UseDefault;
	bool bGenerateOverlapEvents = true;
	bool bVisible = true;
	float LastRenderTime = -1000.f;
	bool bCanEverAffectNavigation = true;
	float LastRenderTimeOnScreen = -1000.f;
	FCustomPrimitiveData CustomPrimitiveData;
	FCustomPrimitiveData CustomPrimitiveDataInternal;
	TArray<UAssetUserData*> AssetUserData;

private:
	TWeakObjectPtr<UWorld> PhysicsWorld;
	/** Scale the bodies' geometry was built with; a scale change rebuilds them. */
	FVector BuiltScale = FVector(1.0, 1.0, 1.0);
	bool bPhysicsStateCreated = false;
};

/** The box around a body description's geometry (in the body's own frame); invalid without geometry. */
FBox GetCollisionBodyDescLocalBox(const FCollisionBodyDesc& Desc);
/** A box in a frame (location and rotation) boxed again in the world. */
FBox TransformBoxNoScale(const FBox& LocalBox, const FTransform& Transform);

// USignificanceManager: per game world, rates registered objects by how much they matter to the
// viewers. Each object is registered with a tag, a significance function (object, viewpoint transform ->
// value), a post-significance type and a post-significance function (object, old value, new value,
// final). Update(viewpoints) gives every object the highest value its function answers over the
// viewpoints (0 without viewpoints), then calls the post-significance functions: concurrent ones on the
// worker pool, sequential ones on the game thread one object at a time in registration order.
// Significance functions run on the worker pool (each object once per viewpoint, results kept per object),
// so the values never depend on the number of workers.
// Unregistering calls a post-significance function one last time with the value unchanged and final set.
// Leaves out: significance-ordered lists per tag beyond sorting on request, the debug display.
//
// Registration, unregistration, queries and Update: game thread. Significance functions and concurrent
// post-significance functions: worker threads (they must only read the object).
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/Map.h"
#include "Core/Math/Transform.h"
#include "Core/String/Name.h"
#include "Engine/Subsystems/WorldSubsystem.h"

#include <functional>
#include <memory>

class USignificanceManager : public UWorldSubsystem
{
	KCLASS(USignificanceManager, UWorldSubsystem, KCLASS_PACKAGE("SignificanceManager"))

public:
	enum class EPostSignificanceType : uint8
	{
		None,
		Concurrent,
		Sequential,
	};

	struct FManagedObjectInfo;
	using FSignificanceFunction = std::function<float(FManagedObjectInfo*, const FTransform&)>;
	using FPostSignificanceFunction = std::function<void(FManagedObjectInfo*, float, float, bool)>;

	struct FManagedObjectInfo
	{
		UObject* GetObject() const { return Object.Get(); }
		FName GetTag() const { return Tag; }
		float GetSignificance() const { return Significance; }
		EPostSignificanceType GetPostSignificanceType() const { return PostSignificanceType; }

	private:
		friend class USignificanceManager;
		TWeakObjectPtr<UObject> Object;
		FName Tag;
		float Significance = 0.f;
		EPostSignificanceType PostSignificanceType = EPostSignificanceType::None;
		FSignificanceFunction SignificanceFunction;
		FPostSignificanceFunction PostSignificanceFunction;
	};

	static USignificanceManager* Get(const UWorld* World);

	// Registers Object (again: its registration is replaced). A null object or function is refused.
	void RegisterObject(UObject* Object, FName Tag, FSignificanceFunction SignificanceFunction,
		EPostSignificanceType PostSignificanceType = EPostSignificanceType::None, FPostSignificanceFunction PostSignificanceFunction = nullptr);
	void UnregisterObject(UObject* Object);
	// Every object of the tag.
	void UnregisterAll(FName Tag);

	virtual void Update(const TArray<FTransform>& Viewpoints);
	const TArray<FTransform>& GetViewpoints() const { return Viewpoints; }

	// The object's current value; 0 for an object that is not registered.
	float GetSignificance(const UObject* Object) const;
	// False for an object that is not registered.
	bool QuerySignificance(const UObject* Object, float& OutSignificance) const;
	const FManagedObjectInfo* GetManagedObject(const UObject* Object) const;
	// The registered objects of a tag (all with None), in registration order or, with
	// bInSignificanceOrder, highest first (equal values in registration order).
	TArray<const FManagedObjectInfo*> GetManagedObjects(FName Tag = NAME_None, bool bInSignificanceOrder = false) const;
	int32 GetNumManagedObjects() const { return Objects.Num(); }

	void Deinitialize() override;

protected:
	bool DoesSupportWorldType(const EWorldType::Type WorldType) const override;

private:
	// Registration order; entries are owned here (their address stays while registered).
	TArray<std::unique_ptr<FManagedObjectInfo>> Objects;
	TArray<FTransform> Viewpoints;
	bool bUpdating = false;
};

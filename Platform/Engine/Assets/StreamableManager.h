// FStreamableManager and FStreamableHandle: loading of soft object paths, synchronously or
// asynchronously.
//
// An asynchronous request returns a handle at once; its assets are loaded and its completion
// delegate runs on a later engine frame (the manager ticks once per frame, game thread), never
// inside the request call. Requests queued before a tick complete in that tick, higher priority
// first, then in request order; a request made by a completion delegate completes on the next
// frame. WaitUntilComplete loads a pending handle at once.
// A path that does not load (refused, missing or malformed asset) completes the handle too: its
// entry in GetLoadedAssets is null and the loader has logged why.
// Combined handles (CreateCombinedHandle) complete when all their children have.
// Leaves out: streaming from disk on worker threads, cancellation of loads already under way
// (a handle loads as a whole), package priorities inside one request.
//
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Delegates/Delegate.h"
#include "Core/String/String.h"
#include "Core/Templates/SharedPointer.h"
#include "Engine/Engine/TickableGameObject.h"
#include "Object/UObject/SoftObjectPath.h"
#include "Object/UObject/WeakObjectPtr.h"

class UClass;
class UObject;
class FStreamableManager;

DECLARE_DELEGATE(FStreamableDelegate);

using TAsyncLoadPriority = int32;

namespace EAsyncPackageState
{
	enum Type
	{
		TimeOut = 0,
		PendingImports,
		Complete,
	};
}

class FStreamableHandle : public TSharedFromThis<FStreamableHandle>
{
public:
	// Made by FStreamableManager only.
	FStreamableHandle(FStreamableManager* InOwner, FString InDebugName, TAsyncLoadPriority InPriority);
	~FStreamableHandle();
	FStreamableHandle(const FStreamableHandle&) = delete;
	FStreamableHandle& operator=(const FStreamableHandle&) = delete;

	// Completed: every asset was asked of the loader (whether it loaded or not).
	bool HasLoadCompleted() const { return bLoadCompleted; }
	bool WasCanceled() const { return bCanceled; }
	bool IsLoadingInProgress() const { return !bLoadCompleted && !bCanceled && !bStalled; }
	// Neither completed nor canceled nor released.
	bool IsActive() const { return !bCanceled && !bReleased; }
	bool IsStalled() const { return bStalled; }
	bool IsCombinedHandle() const { return bIsCombinedHandle; }
	const FString& GetDebugName() const { return DebugName; }
	TAsyncLoadPriority GetPriority() const { return Priority; }

	// Queues a handle that was requested stalled.
	void StartStalledHandle();

	// Loads whatever is still pending now and completes the handle (its delegate runs before this
	// returns). A timeout is accepted for the engine's signature; loads never take longer than the
	// call. Stalled handles are started first when bStartStalledHandles, else they time out.
	EAsyncPackageState::Type WaitUntilComplete(float Timeout = 0.f, bool bStartStalledHandles = true);

	// Stops the handle: the completion delegate never runs, the cancel delegate runs once.
	void CancelHandle();
	// Tells the manager that this handle no longer needs to be kept (managed handles).
	void ReleaseHandle();

	// Binding is allowed only before completion; false otherwise.
	bool BindCompleteDelegate(FStreamableDelegate NewDelegate);
	bool BindCancelDelegate(FStreamableDelegate NewDelegate);

	// The requested paths, own first, then the children's in child order.
	void GetRequestedAssets(TArray<FSoftObjectPath>& OutAssets, bool bIncludeChildHandles = true) const;
	// One entry per requested path, in the same order: the loaded object, or null where the load
	// failed (or before completion).
	void GetLoadedAssets(TArray<UObject*>& OutAssets) const;
	// The first loaded asset, or null.
	UObject* GetLoadedAsset() const;
	// Classes are not objects here: a "/Script/..." class path and a content class path
	// ("/Game/Folder/Name.Name_C") load into this list instead (one
	// entry per requested path, null for every path that is not a loaded class).
	void GetLoadedClasses(TArray<UClass*>& OutClasses) const;
	void GetLoadedCount(int32& OutLoadedCount, int32& OutRequestedCount) const;
	const TArray<TSharedPtr<FStreamableHandle>>& GetChildHandles() const { return ChildHandles; }

private:
	friend class FStreamableManager;

	// Loads every path and completes (children first for a combined handle).
	void LoadNow();
	void CompleteLoad();
	void OnChildCompleted();

	// The manager, while it lives (handles may outlive it).
	FStreamableManager* GetOwner() const { return OwnerAlive.IsValid() ? Owner : nullptr; }

	FStreamableManager* Owner = nullptr;
	TWeakPtr<int32> OwnerAlive;
	FString DebugName;
	TAsyncLoadPriority Priority = 0;
	TArray<FSoftObjectPath> RequestedAssets;
	TArray<FWeakObjectPtr> LoadedAssets;
	TArray<UClass*> LoadedClasses;
	TArray<TSharedPtr<FStreamableHandle>> ChildHandles;
	TWeakPtr<FStreamableHandle> ParentHandle;
	FStreamableDelegate CompleteDelegate;
	FStreamableDelegate CancelDelegate;
	bool bLoadCompleted = false;
	bool bCanceled = false;
	bool bReleased = false;
	bool bStalled = false;
	bool bIsCombinedHandle = false;
};

class FStreamableManager : public FTickableGameObject
{
public:
	FStreamableManager() = default;
	~FStreamableManager() override;

	static constexpr TAsyncLoadPriority DefaultAsyncLoadPriority = 0;
	static constexpr TAsyncLoadPriority AsyncLoadHighPriority = 100;

	// Queues the paths (invalid and duplicate entries are dropped). Null for an empty list. The
	// delegate runs when the handle completes, on a later frame. A managed handle is kept by the
	// manager until ReleaseHandle; an unmanaged one only while it is pending.
	TSharedPtr<FStreamableHandle> RequestAsyncLoad(TArray<FSoftObjectPath> TargetsToStream,
		FStreamableDelegate DelegateToCall = FStreamableDelegate(), TAsyncLoadPriority Priority = DefaultAsyncLoadPriority,
		bool bManageActiveHandle = false, bool bStartStalled = false, FString DebugName = FString(TEXT("RequestAsyncLoad ArrayDelegate")));
	TSharedPtr<FStreamableHandle> RequestAsyncLoad(const FSoftObjectPath& TargetToStream,
		FStreamableDelegate DelegateToCall = FStreamableDelegate(), TAsyncLoadPriority Priority = DefaultAsyncLoadPriority,
		bool bManageActiveHandle = false, bool bStartStalled = false, FString DebugName = FString(TEXT("RequestAsyncLoad SingleDelegate")));

	// Loads the paths now; the handle (when asked for) is complete on return. Null for an empty list.
	TSharedPtr<FStreamableHandle> RequestSyncLoad(TArray<FSoftObjectPath> TargetsToStream, bool bManageActiveHandle = false,
		FString DebugName = FString(TEXT("RequestSyncLoad Array")));
	// The object, loaded now when needed; null when it does not load.
	UObject* LoadSynchronous(const FSoftObjectPath& Target, bool bManageActiveHandle = false,
		TSharedPtr<FStreamableHandle>* RequestHandlePointer = nullptr);
	template <class T>
	T* LoadSynchronous(const FSoftObjectPath& Target, bool bManageActiveHandle = false,
		TSharedPtr<FStreamableHandle>* RequestHandlePointer = nullptr)
	{
		return Cast<T>(LoadSynchronous(Target, bManageActiveHandle, RequestHandlePointer));
	}

	// A handle that completes when all children have (on the next tick when they already have).
	// Null when the list is empty.
	TSharedPtr<FStreamableHandle> CreateCombinedHandle(const TArray<TSharedPtr<FStreamableHandle>>& ChildHandles,
		FString DebugName = FString(TEXT("CreateCombinedHandle")));

	// Managed handles whose requests include Target.
	bool GetActiveHandles(const FSoftObjectPath& Target, TArray<TSharedRef<FStreamableHandle>>& OutHandles) const;
	bool IsAsyncLoadComplete(const FSoftObjectPath& Target) const;
	// Releases every managed handle that requested Target.
	void Unload(const FSoftObjectPath& Target);
	int32 GetNumPendingHandles() const { return Pending.Num(); }

	// Completes every queued handle now, and the handles their completion delegates request, until
	// none is left to load; stalled and canceled handles stay as they are. Each handle ends complete,
	// whether its assets loaded or not, so this always returns.
	void FlushAsyncLoads();

	// Completes the handles queued before this tick.
	void Tick(float DeltaTime) override;
	ETickableTickType GetTickableTickType() const override { return ETickableTickType::Conditional; }
	bool IsTickable() const override { return !Pending.IsEmpty(); }
	bool IsTickableWhenPaused() const override { return true; }

private:
	friend class FStreamableHandle;

	void StartHandle(const TSharedRef<FStreamableHandle>& Handle);
	void RemovePending(const FStreamableHandle* Handle);
	void RemoveManaged(const FStreamableHandle* Handle);
	static void CleanTargets(TArray<FSoftObjectPath>& Targets);

	TArray<TSharedPtr<FStreamableHandle>> Pending;
	TArray<TSharedPtr<FStreamableHandle>> Managed;
	// Handles check it before they call back into the manager.
	TSharedPtr<int32> AliveToken = MakeShared<int32>(0);
};

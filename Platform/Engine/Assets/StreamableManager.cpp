/*
 * Loads batches of soft object paths behind shared handles, on a later tick or at once. A request
 * becomes a handle in the priority-ordered Pending list; Tick, FlushAsyncLoads and
 * WaitUntilComplete all end in LoadNow, which loads each path and passes on to CompleteLoad, where
 * the delegate runs and a combined parent is told. Managed is a second list that only keeps
 * handles alive, so a handle may sit in both, one or neither. Completed and canceled are final
 * states that exclude each other, and nearly every step checks them first because delegates can
 * call back into handles and manager.
 */
#include "Engine/Assets/StreamableManager.h"

#include "Engine/Assets/ContentClasses.h"

#include "Engine/Engine/EngineLog.h"
#include "Object/UObject/Object.h"

#include <algorithm>

// Owner is a raw pointer, so it is paired with a weak reference to the manager's AliveToken;
// GetOwner returns null once that token is gone.
FStreamableHandle::FStreamableHandle(FStreamableManager* InOwner, FString InDebugName, TAsyncLoadPriority InPriority)
	: Owner(InOwner)
	, OwnerAlive(InOwner ? TWeakPtr<int32>(InOwner->AliveToken) : TWeakPtr<int32>())
	, DebugName(std::move(InDebugName))
	, Priority(InPriority)
{
}

FStreamableHandle::~FStreamableHandle() = default;

void FStreamableHandle::StartStalledHandle()
{
	// A handle that is not stalled may already be queued, and a second StartHandle would put it
	// into Pending twice.
	if (!bStalled || bCanceled)
	{
		return;
	}
	bStalled = false;
	if (FStreamableManager* Manager = GetOwner())
	{
		Manager->StartHandle(AsShared());
	}
}

EAsyncPackageState::Type FStreamableHandle::WaitUntilComplete(float Timeout, bool bStartStalledHandles)
{
	if (bLoadCompleted)
	{
		return EAsyncPackageState::Complete;
	}
	// A canceled handle also reports Complete: nothing is left to wait for, though nothing may
	// have loaded. Callers that care must ask WasCanceled.
	if (bCanceled)
	{
		return EAsyncPackageState::Complete;
	}
	if (bStalled && !bStartStalledHandles)
	{
		return EAsyncPackageState::TimeOut;
	}
	// Keeps the handle alive while its delegate runs.
	const TSharedRef<FStreamableHandle> Self = AsShared();
	// A stalled handle never entered Pending, so clearing the flag is enough; LoadNow does not
	// need the handle to be queued.
	bStalled = false;
	LoadNow();
	return EAsyncPackageState::Complete;
}

// The caller must hold a shared reference, since leaving Pending can drop the last one.
// WaitUntilComplete does so with Self, Tick with its batch and a combined parent with its copied
// child list.
void FStreamableHandle::LoadNow()
{
	if (bLoadCompleted || bCanceled)
	{
		return;
	}
	// The manager is needed only for this bookkeeping, so a handle that outlives it can still
	// load.
	if (FStreamableManager* Manager = GetOwner())
	{
		Manager->RemovePending(this);
	}
	if (bIsCombinedHandle)
	{
		// Children complete themselves; each tells this handle, and the last one completes it.
		const TArray<TSharedPtr<FStreamableHandle>> Children = ChildHandles;
		for (const TSharedPtr<FStreamableHandle>& Child : Children)
		{
			if (Child && !Child->HasLoadCompleted() && !Child->WasCanceled())
			{
				Child->bStalled = false;
				Child->LoadNow();
			}
		}
		// Normally the last child has completed this handle through OnChildCompleted by now. When
		// every child was already done beforehand, the loop did nothing and completion has to
		// happen here.
		if (!bLoadCompleted)
		{
			CompleteLoad();
		}
		return;
	}
	// Both lists get exactly one entry per requested path, null where nothing fits, so an index
	// means the same path in RequestedAssets, LoadedAssets and LoadedClasses.
	LoadedAssets.Reset();
	LoadedClasses.Reset();
	for (const FSoftObjectPath& Path : RequestedAssets)
	{
		UObject* Object = nullptr;
		UClass* Class = nullptr;
		if (Path.IsScriptPath() || ContentClasses::IsClassPath(Path.ToString()))
		{
			Class = FSoftClassPath(Path).TryLoadClass();
			// A script path can name something other than a class, so it gets a second try as an
			// object. A content class path that fails is not retried.
			if (!Class && Path.IsScriptPath())
			{
				Object = Path.TryLoad();
			}
		}
		else
		{
			Object = Path.TryLoad();
		}
		if (!Object && !Class)
		{
			UE_LOG(LogAssets, Warning, TEXT("Streamable handle '%s': '%s' did not load."), *DebugName, *Path.ToString());
		}
		LoadedAssets.Add(FWeakObjectPtr(Object));
		LoadedClasses.Add(Class);
	}
	CompleteLoad();
}

void FStreamableHandle::CompleteLoad()
{
	if (bLoadCompleted || bCanceled)
	{
		return;
	}
	// Set before the delegate runs, so that a delegate that waits on, cancels or rebinds this
	// handle finds it finished and cannot complete it twice.
	bLoadCompleted = true;
	const TSharedRef<FStreamableHandle> Self = AsShared();
	if (FStreamableManager* Manager = GetOwner())
	{
		Manager->RemovePending(this);
	}
	// Moved to a local first, so the handle no longer holds the delegate, or whatever it captured,
	// once it has run.
	FStreamableDelegate Delegate = MoveTemp(CompleteDelegate);
	CompleteDelegate.Unbind();
	Delegate.ExecuteIfBound();
	// The parent hears of it after this handle's own delegate, so child delegates run before the
	// combined one.
	if (TSharedPtr<FStreamableHandle> Parent = ParentHandle.Pin())
	{
		Parent->OnChildCompleted();
	}
}

void FStreamableHandle::OnChildCompleted()
{
	if (bLoadCompleted || bCanceled)
	{
		return;
	}
	// Canceled children count as done; otherwise one canceled child would keep the combined handle
	// open forever.
	for (const TSharedPtr<FStreamableHandle>& Child : ChildHandles)
	{
		if (Child && !Child->HasLoadCompleted() && !Child->WasCanceled())
		{
			return;
		}
	}
	CompleteLoad();
}

void FStreamableHandle::CancelHandle()
{
	if (bCanceled || bLoadCompleted)
	{
		return;
	}
	const TSharedRef<FStreamableHandle> Self = AsShared();
	// Set before the children are canceled: each of them reports back to OnChildCompleted, which
	// must find this handle canceled and not complete it.
	bCanceled = true;
	CompleteDelegate.Unbind();
	if (FStreamableManager* Manager = GetOwner())
	{
		Manager->RemovePending(this);
		Manager->RemoveManaged(this);
	}
	for (const TSharedPtr<FStreamableHandle>& Child : ChildHandles)
	{
		if (Child)
		{
			Child->CancelHandle();
		}
	}
	FStreamableDelegate Delegate = MoveTemp(CancelDelegate);
	CancelDelegate.Unbind();
	Delegate.ExecuteIfBound();
	if (TSharedPtr<FStreamableHandle> Parent = ParentHandle.Pin())
	{
		Parent->OnChildCompleted();
	}
}

// Releasing does not cancel. A queued handle stays in Pending, still loads and still runs its
// delegate; only the manager's Managed reference goes, here and for all children.
void FStreamableHandle::ReleaseHandle()
{
	if (bReleased)
	{
		return;
	}
	bReleased = true;
	if (FStreamableManager* Manager = GetOwner())
	{
		Manager->RemoveManaged(this);
	}
	for (const TSharedPtr<FStreamableHandle>& Child : ChildHandles)
	{
		if (Child)
		{
			Child->ReleaseHandle();
		}
	}
}

bool FStreamableHandle::BindCompleteDelegate(FStreamableDelegate NewDelegate)
{
	if (bLoadCompleted || bCanceled)
	{
		return false;
	}
	CompleteDelegate = MoveTemp(NewDelegate);
	return true;
}

bool FStreamableHandle::BindCancelDelegate(FStreamableDelegate NewDelegate)
{
	if (bLoadCompleted || bCanceled)
	{
		return false;
	}
	CancelDelegate = MoveTemp(NewDelegate);
	return true;
}

void FStreamableHandle::GetRequestedAssets(TArray<FSoftObjectPath>& OutAssets, bool bIncludeChildHandles) const
{
	OutAssets = RequestedAssets;
	if (bIncludeChildHandles)
	{
		for (const TSharedPtr<FStreamableHandle>& Child : ChildHandles)
		{
			if (Child)
			{
				TArray<FSoftObjectPath> ChildAssets;
				Child->GetRequestedAssets(ChildAssets, true);
				OutAssets.Append(ChildAssets);
			}
		}
	}
}

void FStreamableHandle::GetLoadedAssets(TArray<UObject*>& OutAssets) const
{
	OutAssets.Reset();
	for (int32 Index = 0; Index < RequestedAssets.Num(); ++Index)
	{
		// Before loading the list is shorter than the request, so three requested paths give three
		// nulls. Entries are weak, so an object destroyed since also reads as null.
		OutAssets.Add(Index < LoadedAssets.Num() ? LoadedAssets[Index].Get() : nullptr);
	}
	for (const TSharedPtr<FStreamableHandle>& Child : ChildHandles)
	{
		if (Child)
		{
			TArray<UObject*> ChildAssets;
			Child->GetLoadedAssets(ChildAssets);
			OutAssets.Append(ChildAssets);
		}
	}
}

void FStreamableHandle::GetLoadedClasses(TArray<UClass*>& OutClasses) const
{
	OutClasses.Reset();
	for (int32 Index = 0; Index < RequestedAssets.Num(); ++Index)
	{
		OutClasses.Add(Index < LoadedClasses.Num() ? LoadedClasses[Index] : nullptr);
	}
	for (const TSharedPtr<FStreamableHandle>& Child : ChildHandles)
	{
		if (Child)
		{
			TArray<UClass*> ChildClasses;
			Child->GetLoadedClasses(ChildClasses);
			OutClasses.Append(ChildClasses);
		}
	}
}

UObject* FStreamableHandle::GetLoadedAsset() const
{
	TArray<UObject*> Assets;
	GetLoadedAssets(Assets);
	for (UObject* Asset : Assets)
	{
		if (Asset)
		{
			return Asset;
		}
	}
	return nullptr;
}

void FStreamableHandle::GetLoadedCount(int32& OutLoadedCount, int32& OutRequestedCount) const
{
	TArray<UObject*> Assets;
	GetLoadedAssets(Assets);
	TArray<UClass*> Classes;
	GetLoadedClasses(Classes);
	OutRequestedCount = Assets.Num();
	OutLoadedCount = 0;
	for (int32 Index = 0; Index < Assets.Num(); ++Index)
	{
		// Both lists run over own paths, then children, in the same order, so one index fits both.
		// Assets {A, null, null} with classes {null, C, null} count as 2 loaded of 3.
		OutLoadedCount += (Assets[Index] || Classes[Index]) ? 1 : 0;
	}
}

FStreamableManager::~FStreamableManager()
{
	// Handles may outlive the manager: dropping the token stops them calling back into it.
	AliveToken.Reset();
}

// Keeps the first occurrence of each path in order: A, null, B, A becomes A, B. Result lists
// follow this cleaned list, not the caller's array.
void FStreamableManager::CleanTargets(TArray<FSoftObjectPath>& Targets)
{
	TArray<FSoftObjectPath> Clean;
	for (const FSoftObjectPath& Target : Targets)
	{
		if (Target.IsNull())
		{
			continue;
		}
		Clean.AddUnique(Target);
	}
	Targets = MoveTemp(Clean);
}

TSharedPtr<FStreamableHandle> FStreamableManager::RequestAsyncLoad(TArray<FSoftObjectPath> TargetsToStream,
	FStreamableDelegate DelegateToCall, TAsyncLoadPriority Priority, bool bManageActiveHandle, bool bStartStalled, FString DebugName)
{
	CleanTargets(TargetsToStream);
	if (TargetsToStream.IsEmpty())
	{
		UE_LOG(LogAssets, Verbose, TEXT("RequestAsyncLoad '%s': nothing to load."), *DebugName);
		return nullptr;
	}
	TSharedRef<FStreamableHandle> Handle = MakeShared<FStreamableHandle>(this, MoveTemp(DebugName), Priority);
	Handle->RequestedAssets = MoveTemp(TargetsToStream);
	Handle->CompleteDelegate = MoveTemp(DelegateToCall);
	if (bManageActiveHandle)
	{
		Managed.Add(Handle);
	}
	// A stalled handle is not in Pending, so unless it is managed the returned pointer is all that
	// keeps it alive.
	if (bStartStalled)
	{
		Handle->bStalled = true;
	}
	else
	{
		StartHandle(Handle);
	}
	return Handle;
}

TSharedPtr<FStreamableHandle> FStreamableManager::RequestAsyncLoad(const FSoftObjectPath& TargetToStream,
	FStreamableDelegate DelegateToCall, TAsyncLoadPriority Priority, bool bManageActiveHandle, bool bStartStalled, FString DebugName)
{
	TArray<FSoftObjectPath> Targets;
	Targets.Add(TargetToStream);
	return RequestAsyncLoad(MoveTemp(Targets), MoveTemp(DelegateToCall), Priority, bManageActiveHandle, bStartStalled, MoveTemp(DebugName));
}

TSharedPtr<FStreamableHandle> FStreamableManager::RequestSyncLoad(TArray<FSoftObjectPath> TargetsToStream, bool bManageActiveHandle,
	FString DebugName)
{
	TSharedPtr<FStreamableHandle> Handle = RequestAsyncLoad(MoveTemp(TargetsToStream), FStreamableDelegate(),
		AsyncLoadHighPriority, bManageActiveHandle, false, MoveTemp(DebugName));
	if (Handle)
	{
		// Loads this handle directly, without waiting for others ahead of it in the queue.
		Handle->WaitUntilComplete();
	}
	return Handle;
}

UObject* FStreamableManager::LoadSynchronous(const FSoftObjectPath& Target, bool bManageActiveHandle,
	TSharedPtr<FStreamableHandle>* RequestHandlePointer)
{
	TArray<FSoftObjectPath> Targets;
	Targets.Add(Target);
	TSharedPtr<FStreamableHandle> Handle = RequestSyncLoad(MoveTemp(Targets), bManageActiveHandle, FString(TEXT("LoadSynchronous")));
	if (RequestHandlePointer)
	{
		*RequestHandlePointer = Handle;
	}
	// Only objects are looked at, so a path that loads as a class gives null here; the class is in
	// the handle's GetLoadedClasses.
	return Handle ? Handle->GetLoadedAsset() : nullptr;
}

// The caller should hold the result. Unless all children are already done it is in neither manager
// list, and children point to their parent only weakly, which avoids a reference cycle.
TSharedPtr<FStreamableHandle> FStreamableManager::CreateCombinedHandle(const TArray<TSharedPtr<FStreamableHandle>>& ChildHandles,
	FString DebugName)
{
	TArray<TSharedPtr<FStreamableHandle>> Children;
	for (const TSharedPtr<FStreamableHandle>& Child : ChildHandles)
	{
		if (Child)
		{
			Children.AddUnique(Child);
		}
	}
	if (Children.IsEmpty())
	{
		return nullptr;
	}
	TSharedRef<FStreamableHandle> Handle = MakeShared<FStreamableHandle>(this, MoveTemp(DebugName), DefaultAsyncLoadPriority);
	Handle->bIsCombinedHandle = true;
	Handle->ChildHandles = Children;
	bool bAllDone = true;
	for (const TSharedPtr<FStreamableHandle>& Child : Children)
	{
		Child->ParentHandle = Handle;
		bAllDone = bAllDone && (Child->HasLoadCompleted() || Child->WasCanceled());
	}
	if (bAllDone)
	{
		// Completes on the next tick like any other request, so that a delegate bound now still runs.
		StartHandle(Handle);
	}
	return Handle;
}

bool FStreamableManager::GetActiveHandles(const FSoftObjectPath& Target, TArray<TSharedRef<FStreamableHandle>>& OutHandles) const
{
	OutHandles.Reset();
	for (const TSharedPtr<FStreamableHandle>& Handle : Managed)
	{
		if (Handle->RequestedAssets.Contains(Target))
		{
			OutHandles.Add(Handle.ToSharedRef());
		}
	}
	return !OutHandles.IsEmpty();
}

// Searches Pending alone, so a path that was never requested, or that only a stalled handle wants,
// also counts as complete.
bool FStreamableManager::IsAsyncLoadComplete(const FSoftObjectPath& Target) const
{
	for (const TSharedPtr<FStreamableHandle>& Handle : Pending)
	{
		if (Handle->RequestedAssets.Contains(Target))
		{
			return false;
		}
	}
	return true;
}

void FStreamableManager::Unload(const FSoftObjectPath& Target)
{
	// Works on a separate list because ReleaseHandle removes entries from Managed.
	TArray<TSharedRef<FStreamableHandle>> Handles;
	GetActiveHandles(Target, Handles);
	for (const TSharedRef<FStreamableHandle>& Handle : Handles)
	{
		Handle->ReleaseHandle();
	}
}

void FStreamableManager::StartHandle(const TSharedRef<FStreamableHandle>& Handle)
{
	// Stable: equal priorities keep request order.
	int32 InsertAt = Pending.Num();
	for (int32 Index = 0; Index < Pending.Num(); ++Index)
	{
		// Goes before the first strictly lower priority: with 100, 0, 0 queued, a new 50 lands at
		// index 1 and a new 0 at the end.
		if (Pending[Index]->Priority < Handle->Priority)
		{
			InsertAt = Index;
			break;
		}
	}
	Pending.Insert(TSharedPtr<FStreamableHandle>(Handle), InsertAt);
}

void FStreamableManager::RemovePending(const FStreamableHandle* Handle)
{
	Pending.RemoveAll([Handle](const TSharedPtr<FStreamableHandle>& Entry) { return Entry.Get() == Handle; });
}

void FStreamableManager::RemoveManaged(const FStreamableHandle* Handle)
{
	Managed.RemoveAll([Handle](const TSharedPtr<FStreamableHandle>& Entry) { return Entry.Get() == Handle; });
}

void FStreamableManager::FlushAsyncLoads()
{
	const auto HasLoadable = [this]() {
		return Pending.ContainsByPredicate([](const TSharedPtr<FStreamableHandle>& Handle) {
			return !Handle->HasLoadCompleted() && !Handle->WasCanceled() && !Handle->IsStalled();
		});
	};
	// Each pass picks up what the delegates of the previous one requested.
	while (HasLoadable())
	{
		Tick(0.0f);
	}
}

void FStreamableManager::Tick(float DeltaTime)
{
	// Only what was queued before this tick: requests made by completion delegates wait a frame.
	const TArray<TSharedPtr<FStreamableHandle>> Batch = Pending;
	for (const TSharedPtr<FStreamableHandle>& Handle : Batch)
	{
		// Checked again for each handle, as a delegate run earlier in this batch may have
		// completed or canceled it.
		if (!Handle->HasLoadCompleted() && !Handle->WasCanceled() && !Handle->IsStalled())
		{
			Handle->LoadNow();
		}
	}
}

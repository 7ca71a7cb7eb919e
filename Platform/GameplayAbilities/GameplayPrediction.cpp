/*
 * Orders the wrapping prediction keys, stores listeners per key in one process-wide map and swaps
 * keys in and out of a component's ScopedPredictionKey. A window saves the current key when it
 * opens and restores it when it closes, so nested windows must close in reverse order. A server
 * window also publishes its key on closing; CatchUpTo fires the listeners of a given key and of
 * the same owner's older ones.
 */
#include "GameplayAbilities/GameplayPrediction.h"

#include "GameplayAbilities/AbilitySystemComponent.h"

namespace
{
	constexpr int32 KeySpace = 32767;
}

bool FPredictionKey::IsNewerKey(KeyType Candidate, KeyType Previous)
{
	if (Candidate <= 0)
	{
		return false;
	}
	if (Previous <= 0)
	{
		return true;
	}
	// Keys run 1..32767 and wrap: Candidate is newer when it lies less than half the space ahead.
	const int32 Distance = (int32(Candidate) - int32(Previous) + KeySpace) % KeySpace;
	// Candidate 2 against Previous 32766 gives distance 3, so 2 is newer; the other way round
	// gives 32764, which is not. Equal keys give 0 and are not newer.
	return Distance > 0 && Distance < KeySpace / 2;
}

FPredictionKey::KeyType FPredictionKey::NextKey(KeyType Previous)
{
	// The limit is tested before adding, because 32767 + 1 does not fit the 16-bit key.
	return Previous <= 0 || Previous >= KeySpace ? KeyType(1) : KeyType(Previous + 1);
}

FPredictionKeyEvent& FPredictionKey::NewRejectedDelegate() const
{
	return FPredictionKeyDelegates::Get().NewRejectedDelegate(Current);
}

FPredictionKeyEvent& FPredictionKey::NewCaughtUpDelegate() const
{
	return FPredictionKeyDelegates::Get().NewCaughtUpDelegate(Current);
}

FPredictionKeyDelegates& FPredictionKeyDelegates::Get()
{
	static FPredictionKeyDelegates Instance;
	return Instance;
}

FPredictionKeyEvent& FPredictionKeyDelegates::NewRejectedDelegate(FPredictionKey::KeyType Key)
{
	// Bind listeners after SetOwner, which clears whatever the entry held before.
	return DelegateMap.FindOrAdd(Key).Rejected;
}

FPredictionKeyEvent& FPredictionKeyDelegates::NewCaughtUpDelegate(FPredictionKey::KeyType Key)
{
	return DelegateMap.FindOrAdd(Key).CaughtUp;
}

void FPredictionKeyDelegates::SetOwner(FPredictionKey::KeyType Key, const UAbilitySystemComponent* Owner)
{
	// A key made again after the counter wrapped starts without the old listeners.
	FDelegates& Entry = DelegateMap.FindOrAdd(Key);
	Entry = FDelegates();
	Entry.Owner = Owner;
}

void FPredictionKeyDelegates::BroadcastRejectedDelegate(FPredictionKey::KeyType Key)
{
	FDelegates* Entry = DelegateMap.Find(Key);
	if (!Entry)
	{
		return;
	}
	// The event is moved out and its entry removed before the broadcast, so listeners may change
	// the map, and a second call for this key finds nothing to fire.
	const FPredictionKeyEvent Rejected = MoveTemp(Entry->Rejected);
	DelegateMap.Remove(Key);
	Rejected.Broadcast();
}

void FPredictionKeyDelegates::BroadcastCaughtUpDelegate(FPredictionKey::KeyType Key)
{
	FDelegates* Entry = DelegateMap.Find(Key);
	if (!Entry)
	{
		return;
	}
	const FPredictionKeyEvent CaughtUp = MoveTemp(Entry->CaughtUp);
	DelegateMap.Remove(Key);
	CaughtUp.Broadcast();
}

void FPredictionKeyDelegates::CatchUpTo(const UAbilitySystemComponent* Owner, FPredictionKey::KeyType Key)
{
	// Keys are collected first because each broadcast removes its entry from the map being walked.
	// With entries 3, 5 and 7 of one owner, catching up to 5 fires 3 and 5 and leaves 7 waiting.
	TArray<int32> Done;
	for (const auto& [Each, Entry] : DelegateMap)
	{
		if (Entry.Owner == Owner && (Each == Key || FPredictionKey::IsNewerKey(Key, FPredictionKey::KeyType(Each))))
		{
			Done.Add(Each);
		}
	}
	for (int32 Each : Done)
	{
		BroadcastCaughtUpDelegate(FPredictionKey::KeyType(Each));
	}
}

void FPredictionKeyDelegates::Reset()
{
	DelegateMap.Reset();
}

FScopedPredictionWindow::FScopedPredictionWindow(UAbilitySystemComponent* AbilitySystemComponent, bool bCanGenerateNewKey)
{
	// Owner stays null here, so the destructor does nothing and the key already in scope remains.
	if (!AbilitySystemComponent || !bCanGenerateNewKey || !AbilitySystemComponent->CanPredict())
	{
		return;
	}
	Owner = AbilitySystemComponent;
	RestoreKey = Owner->ScopedPredictionKey;
	Owner->ScopedPredictionKey = Owner->CreatePredictionKey();
	bRestoreKey = true;
}

FScopedPredictionWindow::FScopedPredictionWindow(UAbilitySystemComponent* AbilitySystemComponent, FPredictionKey InPredictionKey,
	bool bInSetReplicatedPredictionKey)
{
	if (!AbilitySystemComponent)
	{
		return;
	}
	Owner = AbilitySystemComponent;
	RestoreKey = Owner->ScopedPredictionKey;
	Owner->ScopedPredictionKey = InPredictionKey;
	bRestoreKey = true;
	bSetReplicatedPredictionKey = bInSetReplicatedPredictionKey && InPredictionKey.IsValidKey() && Owner->IsOwnerActorAuthoritative();
}

FScopedPredictionWindow::~FScopedPredictionWindow()
{
	if (!Owner)
	{
		return;
	}
	if (bSetReplicatedPredictionKey)
	{
		// Must run before the restore below, or the outer key would be published instead. The
		// newer-key test keeps a late, older key from moving the published one back.
		const FPredictionKey& Handled = Owner->ScopedPredictionKey;
		if (FPredictionKey::IsNewerKey(Handled.Current, Owner->ReplicatedPredictionKey.Current))
		{
			Owner->ReplicatedPredictionKey = Handled;
		}
	}
	if (bRestoreKey)
	{
		Owner->ScopedPredictionKey = RestoreKey;
	}
}

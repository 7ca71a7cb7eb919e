// FPredictionKey and FScopedPredictionWindow: how a client acts before the server has agreed, and how
// it learns the server's answer.
//
// A prediction key is a small number a client makes for one predicted action (an ability activation,
// target data it sends). The client sends the key with the action; the server runs the action inside a
// prediction window opened with that key and then either confirms it (the key is "caught up": the
// server has handled everything up to it) or rejects it. Clients listen per key: NewRejectedDelegate
// fires when the server refused the action, NewCaughtUpDelegate when the server has handled it (both
// fire once and are then forgotten). Keys are made by the ability system component of the predicting
// client, counting up from 1 and wrapping inside the positive 16-bit range; 0 is "no key".
//
// FScopedPredictionWindow: on the client, a window that may generate a new key (dependent on the
// component's current one) for the actions inside it; on the server, a window that puts the client's
// key in scope while the client's call runs, and replicates it back to the owning client as the key the
// server has caught up with when it closes.
// Leaves out: dependency chains across several keys and the engine's prediction of effects and cues.
// Game thread only.
#pragma once

#include "Core/Containers/Map.h"
#include "Core/CoreTypes.h"
#include "Core/Delegates/Delegate.h"
#include "Core/String/String.h"
#include "Object/UObject/Class.h"

class UAbilitySystemComponent;

DECLARE_MULTICAST_DELEGATE(FPredictionKeyEvent);

struct FPredictionKey
{
	KSTRUCT(FPredictionKey, KPROPERTY(Current), KPROPERTY(Base))

	using KeyType = int16;

	// The key itself (0: none).
	KeyType Current = 0;
	// The key this one was made under (0: none).
	KeyType Base = 0;

	[[nodiscard]] bool IsValidKey() const { return Current > 0; }
	// A key that this machine made and the server has not answered yet.
	[[nodiscard]] bool IsLocalClientKey() const { return Current > 0 && bIsLocalClientKey; }

	// Called on the predicting client when the server rejects / has handled this key (once each).
	FPredictionKeyEvent& NewRejectedDelegate() const;
	FPredictionKeyEvent& NewCaughtUpDelegate() const;

	[[nodiscard]] FString ToString() const { return FString::Printf(TEXT("[%d/%d]"), int32(Current), int32(Base)); }

	bool operator==(const FPredictionKey& Other) const { return Current == Other.Current; }
	bool operator!=(const FPredictionKey& Other) const { return Current != Other.Current; }
	friend uint32 GetTypeHash(const FPredictionKey& Key) { return ::GetTypeHash(int32(Key.Current)); }

	// Whether Candidate comes after Previous in the wrapping key order (half the key space ahead).
	static bool IsNewerKey(KeyType Candidate, KeyType Previous);
	// The key after Previous (1 after 32767).
	static KeyType NextKey(KeyType Previous);

private:
	friend class UAbilitySystemComponent;
	// Not replicated: set where the key was made.
	bool bIsLocalClientKey = false;
};

// The rejected / caught-up listeners of every key this machine made and has not heard back about.
class FPredictionKeyDelegates
{
public:
	static FPredictionKeyDelegates& Get();

	FPredictionKeyEvent& NewRejectedDelegate(FPredictionKey::KeyType Key);
	FPredictionKeyEvent& NewCaughtUpDelegate(FPredictionKey::KeyType Key);
	// The component that made the key (keys are unique in the process).
	void SetOwner(FPredictionKey::KeyType Key, const UAbilitySystemComponent* Owner);
	// Fire and forget the key's listeners: rejected ones on a rejection; caught-up ones when the server
	// has handled the key (the rejected ones are then dropped).
	void BroadcastRejectedDelegate(FPredictionKey::KeyType Key);
	void BroadcastCaughtUpDelegate(FPredictionKey::KeyType Key);
	// Every key Owner made up to Key (in key order) is caught up.
	void CatchUpTo(const UAbilitySystemComponent* Owner, FPredictionKey::KeyType Key);
	void Reset();

private:
	struct FDelegates
	{
		const UAbilitySystemComponent* Owner = nullptr;
		FPredictionKeyEvent Rejected;
		FPredictionKeyEvent CaughtUp;
	};
	TMap<int32, FDelegates> DelegateMap;
};

class FScopedPredictionWindow
{
public:
	// Client: opens a window; with bCanGenerateNewKey (and a component that predicts, i.e. a client
	// that owns it), the actions inside get a new key based on the current one.
	FScopedPredictionWindow(UAbilitySystemComponent* AbilitySystemComponent, bool bCanGenerateNewKey = true);
	// Server: runs what the client asked for with the client's key in scope; on closing, the key is
	// replicated to the owning client as caught up (when bSetReplicatedPredictionKey).
	FScopedPredictionWindow(UAbilitySystemComponent* AbilitySystemComponent, FPredictionKey InPredictionKey,
		bool bSetReplicatedPredictionKey = true);
	~FScopedPredictionWindow();
	FScopedPredictionWindow(const FScopedPredictionWindow&) = delete;
	FScopedPredictionWindow& operator=(const FScopedPredictionWindow&) = delete;

private:
	UAbilitySystemComponent* Owner = nullptr;
	FPredictionKey RestoreKey;
	bool bRestoreKey = false;
	bool bSetReplicatedPredictionKey = false;
};

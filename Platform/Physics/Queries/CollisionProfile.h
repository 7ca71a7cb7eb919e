// Collision channels and named collision profiles, read from the "/Script/Engine.CollisionProfile"
// section of the engine ini (Config/DefaultEngine.ini): "+DefaultChannelResponses=(Channel=...,
// DefaultResponse=...,bTraceType=...,Name=...)" names the game channels and their default responses,
// "+Profiles=(Name=...,CollisionEnabled=...,ObjectTypeName=...,CustomResponses=((Channel=...,Response=...)))"
// defines profiles. A profile's responses start from every channel's default response and apply its
// custom responses in order. Channel names are the engine's ("WorldStatic", "Pawn", ...) plus the
// configured game channel names.
//
// Thread rules: UCollisionProfile::Get() loads on first use (thread-safe); lookups may run on any thread
// (profile lookups take no lock).
// ReloadFromConfig and the test hooks are game-thread calls. Not a UObject here: nothing reflects over it.
#pragma once

#include <atomic>
#include <memory>
#include <shared_mutex>
#include <vector>

#include "Core/CoreTypes.h"
#include "Core/Containers/Array.h"
#include "Core/String/Name.h"
#include "Core/String/String.h"
#include "Physics/CollisionQueryParams.h"
#include "Physics/CollisionTypes.h"

struct FCollisionResponseTemplate
{
	FName Name;
	ECollisionEnabled::Type CollisionEnabled = ECollisionEnabled::QueryAndPhysics;
	ECollisionChannel ObjectType = ECC_WorldStatic;
	FName ObjectTypeName;
	FCollisionResponseContainer ResponseToChannels;
	FString HelpMessage;
	bool bCanModify = true;
};

struct FCustomChannelSetup
{
	ECollisionChannel Channel = ECC_GameTraceChannel1;
	ECollisionResponse DefaultResponse = ECR_Block;
	bool bTraceType = false;
	bool bStaticObject = false;
	FName Name;
};

class UCollisionProfile
{
public:
	/** The profile used for bodies that set none. */
	static FName CustomCollisionProfileName() { return FName(TEXT("Custom")); }
	static FName NoCollision_ProfileName() { return FName(TEXT("NoCollision")); }
	static FName BlockAll_ProfileName() { return FName(TEXT("BlockAll")); }
	static FName BlockAllDynamic_ProfileName() { return FName(TEXT("BlockAllDynamic")); }
	static FName PhysicsActor_ProfileName() { return FName(TEXT("PhysicsActor")); }
	static FName DefaultProjectile_ProfileName() { return FName(TEXT("BlockAllDynamic")); }
	static FName Pawn_ProfileName() { return FName(TEXT("Pawn")); }

	/** The process-wide profiles, loaded from the engine ini on first use. */
	static UCollisionProfile* Get();

	/** False (OutTemplate untouched) for an unknown name. */
	bool GetProfileTemplate(FName ProfileName, FCollisionResponseTemplate& OutTemplate) const;
	/** The profile's object type as the query channel and its responses as the query's responses; false for an unknown name. */
	bool GetChannelAndResponseParams(FName ProfileName, ECollisionChannel& OutChannel, FCollisionResponseParams& OutResponseParams) const;
	int32 GetNumOfProfiles() const;
	TArray<FName> GetProfileNames() const;

	/** Channel by its configured or engine name ("Pawn", "WorldStatic", "Gnome"); ECC_MAX when unknown. */
	ECollisionChannel FindChannel(FName ChannelName) const;
	FName GetChannelName(ECollisionChannel Channel) const;
	/** The channel of a trace type (bTraceType) or object type index; ECC_MAX when there is none. */
	ECollisionChannel ConvertToCollisionChannel(bool bTraceType, int32 Index) const;
	/** The trace type of a trace channel, TraceTypeQuery_MAX for a channel that is not one. */
	ETraceTypeQuery ConvertToTraceType(ECollisionChannel Channel) const;
	/** The object type of an object channel, ObjectTypeQuery_MAX for a channel that is not one. */
	EObjectTypeQuery ConvertToObjectType(ECollisionChannel Channel) const;

	/** Every channel's default response (block unless the config says otherwise). */
	FCollisionResponseContainer GetDefaultResponseContainer() const;

	/** Re-reads the engine ini. Logs each malformed entry and skips it. */
	void ReloadFromConfig();
	/** Replaces the profiles with ones parsed from ini lines (the values of "+Profiles=" and
	 *  "+DefaultChannelResponses="); returns the number of entries that could not be parsed. */
	int32 LoadFromLines(const TArray<FString>& ChannelLines, const TArray<FString>& ProfileLines);

private:
	mutable std::shared_mutex Mutex;
	TArray<FCustomChannelSetup> Channels;
	TArray<FCollisionResponseTemplate> Profiles;

	/** The profiles as one immutable array for the lock-free lookups that queries make on every call.
	 *  Each load publishes a new one; earlier ones live as long as this object, since readers may hold them. */
	struct FProfileSnapshot
	{
		TArray<FCollisionResponseTemplate> Profiles;
	};
	std::atomic<const FProfileSnapshot*> Snapshot = nullptr;
	std::vector<std::unique_ptr<const FProfileSnapshot>> Snapshots;
	const FCollisionResponseTemplate* FindProfileInSnapshot(FName ProfileName) const;

	ECollisionChannel FindChannelLocked(FName ChannelName) const;
	/** Engine channel names only (no lock needed). */
	static FName GetChannelNameLockedFree(ECollisionChannel Channel);
	/** The trace-type or object-type channels in index order. */
	TArray<ECollisionChannel> GetTypeChannelsLocked(bool bTraceType) const;
};

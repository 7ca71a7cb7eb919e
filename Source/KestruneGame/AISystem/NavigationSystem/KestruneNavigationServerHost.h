// Navigation on the headless server.
//
// AKestruneNavigationServerHost carries the navigation game-mode component while the platform has no
// game mode to carry it, and logs the progress of its world's grid controllers as the world runs:
// partitions created, queued, in analysis, analysed and handed back by their world grid tasks.
//
// KestruneNavigation::StartServerNavigation is the one call the server makes once its game world
// plays and its voxel terrain has its collision: it spawns the host, loads the default navigation asset, and
// registers a test character standing on the terrain unless the world's own characters navigate on it.
// Game thread only.
#pragma once

#include "Core/Containers/Set.h"
#include "Core/CoreTypes.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneTile.h"
#include "Engine/GameFramework/Actor.h"
#include "Object/UObject/WeakObjectPtr.h"

class UGX_WorldGridController;
class UKestruneSkarnNavigation;
class UWorld;

class AKestruneNavigationServerHost : public AActor
{
	KCLASS(AKestruneNavigationServerHost, AActor)

public:
	AKestruneNavigationServerHost();

	void Tick(float DeltaSeconds) override;

	// The component whose controllers are logged.
	void SetSkarnNavigation(UKestruneSkarnNavigation* InSkarnNavigation);
	UKestruneSkarnNavigation* GetSkarnNavigation() const;

private:
	struct FProgress
	{
		int32 Created = -1;
		int32 Queued = -1;
		int32 InAnalysis = -1;
		int32 Analysed = -1;
		int32 HandedBack = -1;
		bool operator==(const FProgress&) const = default;
	};

	// Logs what the analysis of each newly analysed partition produced.
	void LogAnalysedPartitions(const UGX_WorldGridController& Controller);

	TWeakObjectPtr<UKestruneSkarnNavigation> SkarnNavigation;
	FProgress LastLogged;
	// Partitions whose analysis was logged, by grid tile.
	TSet<FKestruneTile> LoggedPartitions;
};

namespace KestruneNavigation
{
	// The object path of the navigation asset of the server's test character.
	inline constexpr const TCHAR* DefaultNavGenerationAssetPath =
		TEXT("/Game/AISystem/Navigation/DA_NavGeneration_SmallCharacter.DA_NavGeneration_SmallCharacter");

	// Starts the navigation of a game world that plays (see above) and, with bRegisterTestCharacter,
	// registers a test character standing on the terrain under the world's centre (at the origin when
	// nothing is there) with the default navigation asset. Answers the default asset's world grid
	// controller; null, with an error in the log, when the world cannot navigate (not a playing game
	// world, a network client) or the asset does not load.
	UGX_WorldGridController* StartServerNavigation(UWorld* World, bool bRegisterTestCharacter = true);
}

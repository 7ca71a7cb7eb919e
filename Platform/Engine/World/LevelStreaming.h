// ULevelStreaming: one streamed level of a world, named by its package, with the two wishes the game
// sets on it (should be loaded, should be visible). A server sends these flags to its clients (the game
// mode's ReplicateStreamingStatus) so that every machine asks for the same streamed levels.
//
// Leaves out: the level content itself. The platform has no level packages, so nothing is loaded or
// shown; the flags are the whole state, and the streamed level reports itself loaded and visible exactly
// when it should be. Level transforms, LOD indices, block-on-load and the streaming volumes.
// Game thread only.
#pragma once

#include "Core/String/Name.h"
#include "Object/UObject/Object.h"

class ULevelStreaming : public UObject
{
	KCLASS(ULevelStreaming, UObject)

public:
	// The level's package name (e.g. "/Game/Maps/Cave_01").
	FName GetWorldAssetPackageFName() const { return PackageName; }
	void SetWorldAssetPackageName(FName InPackageName) { PackageName = InPackageName; }

	bool ShouldBeLoaded() const { return bShouldBeLoaded; }
	void SetShouldBeLoaded(bool bInShouldBeLoaded) { bShouldBeLoaded = bInShouldBeLoaded; }
	// Visible only while loaded: a level that should not be loaded is never shown.
	bool ShouldBeVisible() const { return bShouldBeVisible && bShouldBeLoaded; }
	bool GetShouldBeVisibleFlag() const { return bShouldBeVisible; }
	void SetShouldBeVisible(bool bInShouldBeVisible) { bShouldBeVisible = bInShouldBeVisible; }

private:
	FName PackageName;
	bool bShouldBeLoaded = false;
	bool bShouldBeVisible = false;
};

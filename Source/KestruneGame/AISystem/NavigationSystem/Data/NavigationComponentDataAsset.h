// UNavigationComponentDataAsset: a character kind's settings of its navigation component: the path
// follower class (none: the AI subsystem's default follower), the navigation asset its grid is
// generated and planned with, and the block detection of its follower.
#pragma once

#include "KestruneGame/Character/CharacterComponentDataAsset.h"
#include "Object/UObject/SubclassOf.h"

class UKestrunePathFollower;
class UNavGenerationDataAsset;

class UNavigationComponentDataAsset : public UCharacterComponentDataAsset
{
	KCLASS_DECLARE(UNavigationComponentDataAsset, UCharacterComponentDataAsset)

public:
	UNavigationComponentDataAsset() = default;

	TSubclassOf<UKestrunePathFollower> PathFollower;
	UNavGenerationDataAsset* NavGenerationDataAsset = nullptr;
	// if set, movement block detection will be used
	bool UseBlockDetection = true;
	// detect blocked movement when distance between center of location samples and furthest one (centroid radius) is below threshold
	float BlockDetectionDistance = 5.f;
	// interval for collecting location samples
	float BlockDetectionInterval = 0.5f;
	// number of samples required for block detection
	int32 BlockDetectionSampleCount = 5;
};

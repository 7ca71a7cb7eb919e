// A scene for the path-following tests: the game's own game mode with its navigation component, floors
// built by the test, and creatures with a navigation component, the content's steering follower and an
// AI controller whose brain records the AI messages it receives.
#pragma once

#include "Core/Containers/Array.h"
#include "Engine/AI/BrainComponent.h"
#include "Engine/AI/PathFollowingTypes.h"
#include "KestruneGame/AISystem/AIController/KestruneAIController.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavigationComponentDataAsset.h"
#include "KestruneGame/AISystem/NavigationSystem/Navigation/KestruneNavigationComponent.h"
#include "KestruneGame/Character/CharacterPrimaryDataAsset.h"
#include "KestruneGame/Character/GX_CharacterBase.h"
#include "TestSupport/TestSceneBuilder.h"
#include "TestSupport/TestWorld.h"

#include <memory>
#include <vector>

class UGX_WorldGridController;
class UNavGenerationDataAsset;

// A character kind whose component data assets the test sets.
class UFollowingTestKind : public UCharacterPrimaryDataAsset
{
	KCLASS(UFollowingTestKind, UCharacterPrimaryDataAsset)

public:
	TArray<UCharacterComponentDataAsset*> Components;

protected:
	void GetComponentDataAssets(TArray<UCharacterComponentDataAsset*>& Out) const override { Out = Components; }
};

// A creature with a navigation component; its data asset is the one NextKind names when it is made.
class AFollowingTestCreature : public AGX_CharacterBase
{
	KCLASS(AFollowingTestCreature, AGX_CharacterBase)

public:
	AFollowingTestCreature();

	static inline UCharacterPrimaryDataAsset* NextKind = nullptr;
	UKestruneNavigationComponent* Navigation = nullptr;
};

// Records every AI message at once.
class UFollowingTestBrain : public UBrainComponent
{
	KCLASS(UFollowingTestBrain, UBrainComponent)

public:
	TArray<FAIMessage> Messages;
	void HandleMessage(const FAIMessage& Message) override
	{
		Messages.Add(Message);
		Super::HandleMessage(Message);
	}
};

// Records the results the navigation component broadcasts.
class UFollowingTestRecorder : public UObject
{
	KCLASS(UFollowingTestRecorder, UObject)

public:
	TArray<EPathFollowingResult> Results;
	void HandleFinished(const EPathFollowingResult Result) { Results.Add(Result); }
};

struct FFollowingCreature
{
	AFollowingTestCreature* Character = nullptr;
	AKestruneAIController* Controller = nullptr;
	UFollowingTestBrain* Brain = nullptr;
	UFollowingTestRecorder* Recorder = nullptr;

	UKestruneNavigationComponent* Navigation() const { return Character->Navigation; }
};

class FFollowingScene
{
public:
	FFollowingScene();
	~FFollowingScene();

	UWorld* World() const { return TestWorld->Get(); }
	FTestSceneBuilder& Scene() { return *Builder; }
	bool IsHosted() const { return bHosted; }
	UNavGenerationDataAsset* Asset() const { return NavAsset; }
	UNavigationComponentDataAsset* NavigationData() const { return NavData; }
	UFollowingTestKind* Kind() const { return TestKind; }
	UGX_WorldGridController* GridController() const;

	// A creature standing with its feet at Feet, possessed by a new AI controller (with a recording brain).
	FFollowingCreature Spawn(const FVector& Feet, UCharacterPrimaryDataAsset* Kind = nullptr);
	// Ticks until the grid around the creatures is analysed and linked.
	bool WaitForGrid(int32 MaxFrames = 20000);
	// Ticks until the creature's component has broadcast Count results; false after MaxSeconds.
	bool TickUntilFinished(const FFollowingCreature& Creature, int32 Count = 1, float MaxSeconds = 30.f);
	void Tick(float Seconds);

private:
	std::unique_ptr<FTestWorld> TestWorld;
	std::unique_ptr<FTestSceneBuilder> Builder;
	UNavGenerationDataAsset* NavAsset = nullptr;
	UNavigationComponentDataAsset* NavData = nullptr;
	UFollowingTestKind* TestKind = nullptr;
	bool bHosted = false;
};

namespace FollowingTest
{
	// The creature's feet.
	FVector Feet(const AActor* Actor);
	// The next Following request asks for Location with default options.
	FPathFollowingRequestResult MoveTo(UKestruneNavigationComponent* Navigation, const FVector& Location, float Radius = -1.f);
}

// AKestruneAIController: the AI controller of the game's AI-driven characters. It runs one behaviour
// tree, looped, while it possesses a pawn (handed to it through SetupBehaviourTree) and stops it when
// it lets the pawn go. The navigation component's move tasks run under it.
// AKestruneCharacterSpawner: a placeable actor without behaviour of its own, for scripts to derive from.
// Game thread only.
#pragma once

#include "Engine/GameFramework/AIController.h"

class UBehaviorTree;
class UBehaviorTreeComponent;

class AKestruneAIController : public AAIController
{
	KCLASS_DECLARE(AKestruneAIController, AAIController)

public:
	AKestruneAIController();

	// Stores the tree, refreshes the cached tree component and starts the tree.
	void SetupBehaviourTree(UBehaviorTree*& InBehaviourTree);
	void StartTreeLogic();
	void StopTreeLogic() const;

	UBehaviorTree* GetBehaviourTree() const { return BehaviourTree; }
	UBehaviorTreeComponent* GetBehaviourTreeComponent() const { return BehaviourTreeComponent; }

protected:
	void OnPossess(APawn* InPawn) override;
	void OnUnPossess() override;

private:
	UBehaviorTreeComponent* BehaviourTreeComponent = nullptr;
	UBehaviorTree* BehaviourTree = nullptr;
};

class AKestruneCharacterSpawner : public AActor
{
	KCLASS_DECLARE(AKestruneCharacterSpawner, AActor)

public:
	AKestruneCharacterSpawner();
};

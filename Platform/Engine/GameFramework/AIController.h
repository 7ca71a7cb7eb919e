// AAIController: a controller driven by the game's own logic rather than a player. It answers the
// navigation agent of its pawn (a character's capsule: radius and full height), which picks the
// navigation data its queries run on.
// Leaves out: path following, blackboards, behaviour trees, perception, focus, move requests (the game
// plans moves with its own navigation grid).
// Game thread only.
#pragma once

#include "Engine/AI/Navigation/NavigationTypes.h"
#include "Engine/GameFramework/Controller.h"

class AAIController : public AController
{
	KCLASS(AAIController, AController)

public:
	AAIController() = default;

	// The agent of the possessed pawn; unset (FNavAgentProperties::DefaultProperties) without a pawn or
	// for a pawn without a capsule.
	const FNavAgentProperties& GetNavAgentPropertiesRef() const;
	// Where the agent stands: the pawn's location, or the controller's own without a pawn.
	FVector GetNavAgentLocation() const;

private:
	mutable FNavAgentProperties NavAgentProperties;
};

// UGX_AITask_MoveTo: the engine's move task with the game's handling of a finished request. The end of
// the task's own move finishes the task (with continuous goal tracking, a move to an actor that
// succeeded starts again on the next tick), except a move aborted by a newer request (user-abort and
// new-request flags, not forced by script), after which the task keeps running. FinishMoveTask aborts
// the request that just ended when the path following is still busy with it, so it is idle afterwards;
// a newer move of someone else runs on. GetPath reads the navigation path of the current move.
// Game thread only.
#pragma once

#include "Engine/AI/Tasks/AITask_MoveTo.h"

class UGX_AITask_MoveTo : public UAITask_MoveTo
{
	KCLASS(UGX_AITask_MoveTo, UAITask_MoveTo, KCLASS_CONFIG(Game))

public:
	UGX_AITask_MoveTo() = default;

	void OnRequestFinished(FAIRequestID RequestID, const FPathFollowingResult& Result) override;
	[[nodiscard]] const FNavPathSharedPtr& GetPath() const { return Path; }

protected:
	// Ends the task with Code after the request RequestID ended (see the banner).
	void FinishMoveTask(FAIRequestID RequestID, EPathFollowingResult Code);
};

// FGameplayInteractionStateTreeTask: the base of state-tree tasks made for interaction trees (trees of
// the gameplay-interaction schema and its subclasses), such as finding a smart-object slot's entrance.
// It adds nothing to a task's behaviour; it names the family, so that tools and trees can tell the
// interaction tasks from the general ones.
#pragma once

#include "StateTree/StateTreeTaskBase.h"

struct FGameplayInteractionStateTreeTask : FStateTreeTaskBase
{
};

// Registration of the AI behaviour classes: the path-following component, the behaviour-tree and
// state-tree move tasks, the state-tree component and the script task bases.
#pragma once

namespace KestruneAIBehaviourTypes
{
	void RegisterTypes();
}

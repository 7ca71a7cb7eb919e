// Registration of the AI behaviour classes: the path-following component, the behaviour-tree and
// state-tree move tasks, the state-tree component, the script task bases, the link proxy and the area.
#pragma once

namespace KestruneAIBehaviourTypes
{
	void RegisterTypes();
}

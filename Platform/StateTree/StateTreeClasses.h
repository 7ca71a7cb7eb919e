// Registers the state-tree classes. Called from the game module's start-up and by tests.
#pragma once

void RegisterStateTreeClasses();

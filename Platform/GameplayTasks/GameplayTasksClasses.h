// Registers the gameplay-task classes. Called from the game module's start-up and by tests.
#pragma once

void RegisterGameplayTasksClasses();

// Shared set-up of the module tests: the whole test program runs against a scratch project folder
// (the project's DefaultGame.ini and the config files a test writes, an empty Content/), with the game
// module loaded the way the server loads it. Helpers for a running engine and for files in the scratch project.
#pragma once

#include "Core/String/String.h"
#include "Engine/Engine/EngineLoop.h"

class UGameInstance;
class UWorld;

namespace CoreFrameworkTest
{
	// The scratch project folder (ends with '/').
	const FString& ProjectDir();

	// Writes Text to the file at RelativePath inside the scratch project, creating folders.
	void WriteProjectFile(const FString& RelativePath, const FString& Text);

	// Loads the project's own collision channels and profiles ("BlockAll", "BlockAllDynamic", ...) from
	// its Config/DefaultEngine.ini, whatever config the test program started with (the scratch project
	// has no engine ini). True once loaded; the load runs once per program.
	bool LoadProjectCollisionProfiles();

	// A running engine (unpaced, fixed step) with its game instance and game world, for one test.
	class FRunningEngine
	{
	public:
		FRunningEngine();
		~FRunningEngine();
		FRunningEngine(const FRunningEngine&) = delete;
		FRunningEngine& operator=(const FRunningEngine&) = delete;

		UGameInstance* GetGameInstance() const;
		UWorld* GetWorld() const;
		void Tick(int32 Frames = 1);

	private:
		FEngineLoop Loop;
	};
}

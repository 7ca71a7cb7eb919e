// UOnlineFunctionLibrary: online helpers for scripts (session search results, the platform's invite
// overlay). Game thread only.
#pragma once

#include "Core/CoreTypes.h"
#include "Engine/Kismet/BlueprintFunctionLibrary.h"

class UCommonSession_SearchResult;

class UOnlineFunctionLibrary : public UBlueprintFunctionLibrary
{
	KCLASS(UOnlineFunctionLibrary, UBlueprintFunctionLibrary)

public:
	// Writes the result's session to the log when the result object and its session result are valid.
	static void DumpSearchResult(UCommonSession_SearchResult* SearchResult);

	// Shows the online subsystem's invite interface of the context's world for the local user and the
	// game session; false (with an error in the online log) without a subsystem or an external interface.
	static bool ShowInviteUI(UObject* WorldContextObject, int32 LocalUserNum);
};

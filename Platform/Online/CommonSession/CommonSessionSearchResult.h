// UCommonSession_SearchResult: one session a platform's search found, for the UI and scripts.
#pragma once

#include "Object/UObject/Object.h"
#include "Online/OnlineSubsystem/OnlineSessionSettings.h"

class UCommonSession_SearchResult : public UObject
{
	KCLASS(UCommonSession_SearchResult, UObject)

public:
	UCommonSession_SearchResult() = default;

	FOnlineSessionSearchResult Result;
};

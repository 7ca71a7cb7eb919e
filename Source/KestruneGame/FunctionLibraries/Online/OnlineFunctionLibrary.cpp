/*
 * Passes script requests on to the online subsystem: one logs a found session, the other opens the
 * invite overlay. Each link in the chain is tested before the next is used.
 */
#include "KestruneGame/FunctionLibraries/Online/OnlineFunctionLibrary.h"

#include "Online/CommonSession/CommonSessionSearchResult.h"
#include "Online/OnlineSubsystem/OnlineSessionSettings.h"
#include "Online/OnlineSubsystem/OnlineSubsystem.h"

void UOnlineFunctionLibrary::DumpSearchResult(UCommonSession_SearchResult* SearchResult)
{
	if (IsValid(SearchResult) && SearchResult->Result.IsValid())
	{
		DumpSession(&SearchResult->Result.Session);
	}
}

bool UOnlineFunctionLibrary::ShowInviteUI(UObject* WorldContextObject, int32 LocalUserNum)
{
	const UWorld* World = IsValid(WorldContextObject) ? WorldContextObject->GetWorld() : nullptr;
	IOnlineSubsystem* Subsystem = Online::GetSubsystem(World);
	// A null world is passed on to the lookup as it is; the test is on the subsystem that comes
	// back.
	if (!Subsystem)
	{
		UE_LOG_ONLINE(Error, TEXT("ShowInviteUI failed because online subsystem was null."));
		return false;
	}
	const IOnlineExternalUIPtr ExternalUI = Subsystem->GetExternalUIInterface();
	if (!ExternalUI)
	{
		UE_LOG_ONLINE(Error, TEXT("ShowInviteUI failed because external ui interface was null."));
		return false;
	}
	// The result is the platform interface's own answer, so false can also come from here, without
	// a log line from this function.
	return ExternalUI->ShowInviteUI(LocalUserNum, NAME_GameSession);
}

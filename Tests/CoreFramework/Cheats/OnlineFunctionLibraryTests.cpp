// The online library: the invite overlay through the world's online subsystem (none, one without an
// external interface, one with), and the dump of session search results.
#include "KestruneGame/FunctionLibraries/Online/OnlineFunctionLibrary.h"

#include "Core/Config/ConfigCache.h"
#include "Core/Logging/LogCapture.h"
#include "Core/Templates/UniquePtr.h"
#include "Engine/World/World.h"
#include "Object/UObject/Package.h"
#include "Online/CommonSession/CommonSessionSearchResult.h"
#include "Online/OnlineSubsystem/OnlineSubsystem.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

#include <utility>

namespace
{
	// The two texts tell the failures apart: the first belongs to a missing subsystem, the second
	// to a subsystem that answers null for its external interface. The tests match them against
	// captured error lines.
	const TCHAR* const NoSubsystemLine = TEXT("OSS: ShowInviteUI failed because online subsystem was null.");
	const TCHAR* const NoExternalUILine = TEXT("OSS: ShowInviteUI failed because external ui interface was null.");

	// Records each request and returns an answer fixed at construction, so a test can check the
	// arguments that arrive as well as whether the answer is passed back unchanged.
	class FTestExternalUI : public IOnlineExternalUI
	{
	public:
		explicit FTestExternalUI(bool bInAnswer) : bAnswer(bInAnswer) {}
		bool ShowInviteUI(int32 LocalUserNum, FName SessionName) override
		{
			Requests.Add({LocalUserNum, SessionName});
			return bAnswer;
		}
		bool bAnswer;
		TArray<std::pair<int32, FName>> Requests;
	};

	// With a null ExternalUI the subsystem exists but GetExternalUIInterface() answers null, which
	// is how the last row of the first test is made.
	class FTestOnlineSubsystem : public IOnlineSubsystem
	{
	public:
		explicit FTestOnlineSubsystem(TSharedPtr<FTestExternalUI> InExternalUI) : ExternalUI(MoveTemp(InExternalUI)) {}
		FName GetSubsystemName() const override { return FName(TEXT("CheatsTestPlatform")); }
		IOnlineExternalUIPtr GetExternalUIInterface() const override { return ExternalUI; }
		TSharedPtr<FTestExternalUI> ExternalUI;
	};

	// Configures a default platform service for one test; bRegister also registers it (with ExternalUI).
	class FScopedPlatformService
	{
	public:
		FScopedPlatformService(bool bRegister, TSharedPtr<FTestExternalUI> ExternalUI)
		{
			GConfig->SetString(TEXT("OnlineSubsystem"), TEXT("DefaultPlatformService"), TEXT("CheatsTestPlatform"), GEngineIni);
			if (bRegister)
			{
				// The factory lambda captures the shared pointer by value, so the test and the
				// created subsystem hold the same FTestExternalUI and the test can read Requests
				// after the call.
				EXPECT_TRUE(IOnlineSubsystem::RegisterPlatformService(FName(TEXT("CheatsTestPlatform")),
					[ExternalUI]() { return TSharedPtr<IOnlineSubsystem>(MakeShared<FTestOnlineSubsystem>(ExternalUI)); }));
			}
		}
		// Both the registration and the config key are process-wide. They are undone here even
		// when bRegister was false, so the next row or test starts from no configured service.
		~FScopedPlatformService()
		{
			IOnlineSubsystem::UnregisterPlatformService(FName(TEXT("CheatsTestPlatform")));
			GConfig->RemoveKey(TEXT("OnlineSubsystem"), TEXT("DefaultPlatformService"), GEngineIni);
		}
	};

	TEST(OnlineFunctionLibrary, ShowInviteUIAnswersFalseWithoutASubsystemOrAnExternalInterface)
	{
		FTestWorld World;
		// The first row depends on this: a subsystem left by another test would let the call get
		// past the null check and log a different line.
		ASSERT_EQ(IOnlineSubsystem::Get(), nullptr) << "the test project configures no platform service";
		struct FCase
		{
			const TCHAR* Label;
			bool bConfigure;
			bool bRegister;
			const TCHAR* Line;
		};
		const FCase Cases[] = {
			{TEXT("no service configured"), false, false, NoSubsystemLine},
			{TEXT("configured service not registered"), true, false, NoSubsystemLine},
			{TEXT("service without an external interface"), true, true, NoExternalUILine},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.Label);
			// Held by pointer because the first row must have no service at all. It lives for one
			// pass of the loop, so its configuration is gone before the next row starts.
			TUniquePtr<FScopedPlatformService> Service = Case.bConfigure ? MakeUnique<FScopedPlatformService>(Case.bRegister, nullptr) : nullptr;
			FScopedLogCapture Capture(false);
			EXPECT_FALSE(UOnlineFunctionLibrary::ShowInviteUI(World.Get(), 0));
			EXPECT_EQ(Capture.Count(FName(TEXT("LogOnline")), ELogVerbosity::Error, Case.Line), 1) << *Capture.ToString();
			// This count has no text filter. Together with the one above it shows that the
			// expected line is the only error in the category.
			EXPECT_EQ(Capture.Count(FName(TEXT("LogOnline")), ELogVerbosity::Error), 1) << *Capture.ToString();
		}
	}

	TEST(OnlineFunctionLibrary, ShowInviteUIAsksTheExternalInterfaceForTheUserAndTheGameSession)
	{
		FTestWorld World;
		// Both answers are tried, because a function returning a constant would pass with just one
		// of them.
		for (const bool bAnswer : {true, false})
		{
			SCOPED_TRACE(bAnswer);
			TSharedPtr<FTestExternalUI> ExternalUI = MakeShared<FTestExternalUI>(bAnswer);
			FScopedPlatformService Service(true, ExternalUI);
			ASSERT_NE(Online::GetSubsystem(World.Get()), nullptr);
			FScopedLogCapture Capture(false);
			// User 2 rather than 0, so that an index that is dropped or defaulted on the way would
			// show.
			EXPECT_EQ(UOnlineFunctionLibrary::ShowInviteUI(World.Get(), 2), bAnswer);
			ASSERT_EQ(ExternalUI->Requests.Num(), 1);
			EXPECT_EQ(ExternalUI->Requests[0].first, 2);
			// The test passes no session name, so this value has to come from the library function
			// itself.
			EXPECT_EQ(ExternalUI->Requests[0].second, FName(TEXT("GameSession")));
			EXPECT_EQ(Capture.Count(FName(TEXT("LogOnline")), ELogVerbosity::Error), 0);
		}
	}

	TEST(OnlineFunctionLibrary, DumpSearchResultLogsOnlyValidResults)
	{
		// Each flag leaves out one part, the owner id or the session info, while the rest is
		// filled in the same way. A refused result therefore differs from the valid one by exactly
		// that part.
		auto MakeResult = [](bool bOwner, bool bSessionInfo) {
			UCommonSession_SearchResult* Result = NewObject<UCommonSession_SearchResult>(GetTransientPackage());
			FOnlineSession& Session = Result->Result.Session;
			if (bOwner)
			{
				Session.OwningUserId = FUniqueNetIdRepl(FString(TEXT("Host-7")));
			}
			Session.OwningUserName = TEXT("Ada");
			Session.NumOpenPublicConnections = 3;
			Session.SessionSettings.NumPublicConnections = 4;
			Session.SessionSettings.Settings.Add(FName(TEXT("MapName")), TEXT("Forest"));
			if (bSessionInfo)
			{
				Session.SessionInfo = MakeShared<FOnlineSessionInfo>();
				Session.SessionInfo->SessionId = TEXT("S-1");
			}
			return Result;
		};

		FScopedLogCapture Capture(false);
		UOnlineFunctionLibrary::DumpSearchResult(nullptr);
		UCommonSession_SearchResult* NoOwner = MakeResult(false, true);
		UOnlineFunctionLibrary::DumpSearchResult(NoOwner);
		UCommonSession_SearchResult* NoInfo = MakeResult(true, false);
		UOnlineFunctionLibrary::DumpSearchResult(NoInfo);
		// Complete in both parts, so being marked as garbage is the only reason left to refuse it.
		UCommonSession_SearchResult* Dead = MakeResult(true, true);
		Dead->MarkAsGarbage();
		UOnlineFunctionLibrary::DumpSearchResult(Dead);
		// Checked before the valid result is dumped, because the same capture goes on collecting
		// that output below.
		EXPECT_EQ(Capture.Count(FName(TEXT("LogOnline")), ELogVerbosity::NoLogging), 0) << *Capture.ToString();

		UCommonSession_SearchResult* Valid = MakeResult(true, true);
		UOnlineFunctionLibrary::DumpSearchResult(Valid);
		for (const TCHAR* Line : {TEXT("OwningPlayerName: Ada"), TEXT("OwningPlayerId: Host-7"), TEXT("NumOpenPublicConnections: 3"),
				 TEXT("SessionId: S-1"), TEXT("NumPublicConnections: 4"), TEXT("MapName=Forest")})
		{
			// Open and total connections are set to 3 and 4, so swapped fields would fail here. A
			// count of 1 also rules out repeated lines.
			EXPECT_EQ(Capture.Count(FName(TEXT("LogOnline")), ELogVerbosity::Log, Line), 1) << Line << "\n" << *Capture.ToString();
		}
		// Dead is not in the list because it was marked earlier.
		for (UCommonSession_SearchResult* Result : {NoOwner, NoInfo, Valid})
		{
			Result->MarkAsGarbage();
		}
	}
}

/*
 * Checks soft references, which hold an object or class as a text path and find the target when
 * asked. The first tests cover the path itself: parsing, writing back, comparing and hashing. The
 * later ones put the path inside soft pointers, which look in memory first and call a load hook
 * only when LoadSynchronous finds nothing there. The hooks are static state shared by all paths,
 * so each test that sets one clears it again.
 */
#include "Object/ObjectTestTypes.h"
#include "Object/UObject/Package.h"

#include <gtest/gtest.h>

namespace
{
	// For a refused input the three expected parts are null. They are read only when bValid is
	// true, since building the expected strings is pointless otherwise.
	struct FPathCase
	{
		const TCHAR* Input;
		bool bValid;
		const TCHAR* Package;
		const TCHAR* Asset;
		const TCHAR* SubPath;
	};

	TEST(SoftObjectPath, ParseTable)
	{
		// Accepted forms include surrounding spaces, quotes and a class name before a quoted path.
		// Empty text and None are valid too and mean a null path. Refused are a missing leading
		// slash, dot segments, empty segments, backslashes, empty names after a separator, a
		// second dot in the asset part, inner spaces and an unclosed quote.
		const FPathCase Cases[] = {
			{TEXT("/Game/Folder/Name.Name"), true, TEXT("/Game/Folder/Name"), TEXT("Name"), TEXT("")},
			{TEXT("  /Game/Folder/Name.Name  "), true, TEXT("/Game/Folder/Name"), TEXT("Name"), TEXT("")},
			{TEXT("\"/Game/A.A\""), true, TEXT("/Game/A"), TEXT("A"), TEXT("")},
			{TEXT("/Script/Engine.Texture2D'/Game/T/Tex.Tex'"), true, TEXT("/Game/T/Tex"), TEXT("Tex"), TEXT("")},
			{TEXT("/Game/Map.Map:PersistentLevel.Actor_0"), true, TEXT("/Game/Map"), TEXT("Map"), TEXT("PersistentLevel.Actor_0")},
			{TEXT("/Script/KestruneGame.TestRing"), true, TEXT("/Script/KestruneGame"), TEXT("TestRing"), TEXT("")},
			{TEXT("/Game/OnlyPackage"), true, TEXT("/Game/OnlyPackage"), TEXT(""), TEXT("")},
			{TEXT(""), true, TEXT(""), TEXT(""), TEXT("")},
			{TEXT("None"), true, TEXT(""), TEXT(""), TEXT("")},
			{TEXT("Game/Folder/Name.Name"), false, nullptr, nullptr, nullptr},
			{TEXT("/Game/../Secrets/Name.Name"), false, nullptr, nullptr, nullptr},
			{TEXT("/Game/./Name.Name"), false, nullptr, nullptr, nullptr},
			{TEXT("/Game//Name.Name"), false, nullptr, nullptr, nullptr},
			{TEXT("/Game\\Name.Name"), false, nullptr, nullptr, nullptr},
			{TEXT("/Game/Name."), false, nullptr, nullptr, nullptr},
			{TEXT("/Game/Name.A.B"), false, nullptr, nullptr, nullptr},
			{TEXT("/Game/Name.A:"), false, nullptr, nullptr, nullptr},
			{TEXT("/Game/Name.A:Sub..Inner"), false, nullptr, nullptr, nullptr},
			{TEXT("/Game/Na me.Name"), false, nullptr, nullptr, nullptr},
			{TEXT("Class'/Game/Unclosed"), false, nullptr, nullptr, nullptr},
		};
		for (const FPathCase& Case : Cases)
		{
			SCOPED_TRACE(Case.Input);
			// Starting from a filled path shows both outcomes: a refusal must leave it alone,
			// while an accepted empty string must overwrite it.
			FSoftObjectPath Path(TEXT("/Game/Previous.Previous"));
			FString Error;
			const bool bParsed = FSoftObjectPath::TryParse(Case.Input, Path, &Error);
			// The error text is printed with a failure, so a row that is refused unexpectedly also
			// tells why.
			EXPECT_EQ(bParsed, Case.bValid) << *Error;
			if (Case.bValid)
			{
				EXPECT_EQ(Path.GetLongPackageName(), FString(Case.Package));
				EXPECT_EQ(Path.GetAssetName(), FString(Case.Asset));
				EXPECT_EQ(Path.GetSubPathString(), FString(Case.SubPath));
				// Writing and parsing again gives the same path.
				FSoftObjectPath Again;
				ASSERT_TRUE(FSoftObjectPath::TryParse(Path.ToString(), Again));
				EXPECT_EQ(Again, Path);
			}
			else
			{
				// A refusal must come with a reason, not just a false result.
				EXPECT_FALSE(Error.IsEmpty());
				// A refused string leaves the output untouched.
				EXPECT_EQ(Path.ToString(), FString(TEXT("/Game/Previous.Previous")));
			}
		}
	}

	TEST(SoftObjectPath, InvalidStringGivesNullPathAndComparesIgnoringCase)
	{
		// A constructor cannot report failure, so text that does not parse leaves a null path. Use
		// TryParse where the difference matters.
		const FSoftObjectPath Invalid(TEXT("not a path"));
		EXPECT_TRUE(Invalid.IsNull());
		EXPECT_EQ(FSoftObjectPath(TEXT("/Game/A.A")), FSoftObjectPath(TEXT("/game/a.A")));
		// Paths that compare equal must hash equal, or a hashed container would miss an entry
		// written in another letter case.
		EXPECT_EQ(GetTypeHash(FSoftObjectPath(TEXT("/Game/A.A"))), GetTypeHash(FSoftObjectPath(TEXT("/GAME/A.a"))));
		EXPECT_NE(FSoftObjectPath(TEXT("/Game/A.A")), FSoftObjectPath(TEXT("/Game/A.B")));
		EXPECT_TRUE(FSoftObjectPath(TEXT("/Script/KestruneGame.TestRing")).IsScriptPath());
	}

	TEST(SoftObjectPtr, ResolvesInMemoryAndLoadsThroughTheHook)
	{
		UPackage* Package = CreatePackage(TEXT("/Temp/Soft/Circle"));
		UTestCircle* Circle = NewObject<UTestCircle>(Package, TEXT("Circle"));

		// Built from text alone, the pointer finds Circle by searching memory for the path, so
		// nothing is pending.
		TSoftObjectPtr<UTestShape> Soft(FSoftObjectPath(TEXT("/Temp/Soft/Circle.Circle")));
		EXPECT_FALSE(Soft.IsNull());
		EXPECT_FALSE(Soft.IsPending());
		EXPECT_EQ(Soft.Get(), Circle);
		EXPECT_EQ(Soft.GetAssetName(), FString(TEXT("Circle")));
		EXPECT_EQ(TSoftObjectPtr<UTestShape>(Circle).ToSoftObjectPath(), Soft.ToSoftObjectPath());
		// Of another class: not resolved.
		EXPECT_EQ(TSoftObjectPtr<UTestSquare>(FSoftObjectPath(TEXT("/Temp/Soft/Circle.Circle"))).Get(), nullptr);

		TSoftObjectPtr<UTestShape> Missing(FSoftObjectPath(TEXT("/Temp/Soft/Later.Later")));
		// Pending means that a path is set but no object is found for it. With no hook to load it,
		// LoadSynchronous gives null.
		EXPECT_TRUE(Missing.IsPending());
		EXPECT_EQ(Missing.LoadSynchronous(), nullptr);

		int32 HookCalls = 0;
		// The hook refers to a local counter, so it must be cleared before this test returns. It
		// makes the object exactly where the path says, which lets later lookups find it in
		// memory.
		FSoftObjectPath::SetLoadObjectHook([&HookCalls](const FSoftObjectPath& Path) -> UObject* {
			++HookCalls;
			UPackage* LaterPackage = CreatePackage(Path.GetLongPackageName());
			return NewObject<UTestCircle>(LaterPackage, FName(Path.GetAssetName()));
		});
		UTestShape* Loaded = Missing.LoadSynchronous();
		ASSERT_NE(Loaded, nullptr);
		EXPECT_EQ(Loaded->GetPathName(), FString(TEXT("/Temp/Soft/Later.Later")));
		EXPECT_FALSE(Missing.IsPending());
		EXPECT_EQ(Missing.LoadSynchronous(), Loaded);
		// The second load found the object in memory, so the hook ran only once.
		EXPECT_EQ(HookCalls, 1);
		FSoftObjectPath::SetLoadObjectHook({});

		// Once the object is collected the pointer is pending again.
		Loaded->MarkAsGarbage();
		CollectGarbage();
		EXPECT_TRUE(Missing.IsPending());
		EXPECT_EQ(Missing.Get(), nullptr);
	}

	TEST(SoftClassPtr, ResolvesNativeClassesFilteredByBase)
	{
		TSoftClassPtr<UTestShape> Ring(FSoftObjectPath(TEXT("/Script/KestruneGame.TestRing")));
		// The class is requested only after the soft pointer was built, because a path is resolved
		// on use and not on construction.
		UTestRing::StaticClass();
		EXPECT_EQ(Ring.Get(), UTestRing::StaticClass());
		EXPECT_EQ(Ring.LoadSynchronous(), UTestRing::StaticClass());
		EXPECT_EQ(TSoftClassPtr<UTestShape>(UTestSquare::StaticClass()).ToString(), FString(TEXT("/Script/KestruneGame.TestSquare")));
		// The path names a real class, but Ring does not derive from Square, so the filter gives
		// null.
		EXPECT_EQ(TSoftClassPtr<UTestSquare>(FSoftObjectPath(TEXT("/Script/KestruneGame.TestRing"))).Get(), nullptr);
		TSoftClassPtr<UTestShape> Unknown(FSoftObjectPath(TEXT("/Game/Blueprints/BP_Shape.BP_Shape_C")));
		EXPECT_TRUE(Unknown.IsPending());

		// This hook ignores the path and answers with Ring, a class whose own path differs from
		// the one asked for. A later Get can therefore not find it by searching for the path.
		FSoftObjectPath::SetLoadClassHook([](const FSoftObjectPath&) -> UClass* { return UTestRing::StaticClass(); });
		EXPECT_EQ(Unknown.LoadSynchronous(), UTestRing::StaticClass());
		// Remembered after loading, so resolving no longer needs the hook.
		FSoftObjectPath::SetLoadClassHook({});
		EXPECT_EQ(Unknown.Get(), UTestRing::StaticClass());
		EXPECT_FALSE(Unknown.IsPending());
	}
}

/*
 * Exercises the conversion between reflected properties and JSON in both directions: whole
 * objects, structs and single property values. A fixture fills an object with values that differ
 * from the defaults, so a property lost on the way shows up in the copy. Writing tests pin the
 * exact JSON forms, and reading tests cover the looser forms that are accepted, the flag filter
 * and the errors. A failed read must leave its target unchanged, which is checked by comparing the
 * object's JSON before and after. The parser's depth limit is tested on its own, on raw text.
 */
#include "Core/Logging/LogCapture.h"
#include "Object/ObjectTestTypes.h"
#include "Object/Reflection/PropertyJson.h"
#include "Object/UObject/Package.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace
{
	// A fully populated object and its referents, in a package of its own.
	struct FJsonFixture
	{
		UPackage* Package;
		UTestCircle* Referent;
		UTestAllKinds* Source;

		// Each test passes a different package name, so the fixed names "Referent" and "Source" do
		// not meet objects from another test, and the expected paths can be spelled out.
		explicit FJsonFixture(const TCHAR* PackageName)
		{
			Package = CreatePackage(PackageName);
			Referent = NewObject<UTestCircle>(Package, TEXT("Referent"));
			Source = NewObject<UTestAllKinds>(Package, TEXT("Source"));
			UTestAllKinds& S = *Source;
			S.bFlag = true;
			S.I8 = -8;
			S.I16 = -1600;
			S.I32 = -320000;
			S.I64 = -6400000000000LL;
			// The unsigned values exceed the signed maximum of the same width: 250 is above 127,
			// 60000 above 32767, 4000000000 above 2147483647, and 18000000000000000000 above
			// roughly 9.22e18. Passing any of them through the signed type would change it.
			S.U8 = 250;
			S.U16 = 60000;
			S.U32 = 4000000000u;
			S.U64 = 18000000000000000000ull;
			S.F32 = 1.5f;
			// Far beyond the range of float, which ends near 3.4e38, so the value must stay a
			// double throughout.
			S.F64 = -2.25e100;
			// The quote and the newline both have to be escaped in JSON text.
			S.Str = TEXT("quote \" and\nnewline");
			S.Name = TEXT("SomeName");
			S.Text = FText::FromString(TEXT("plain text"));
			S.LocalizedText = FText::AsLocalizable(TEXT("Menu"), TEXT("Start"), TEXT("Start Game"));
			S.Color = ETestColor::Blue;
			S.Signed = ETestSigned::High;
			S.Location = FVector(1.0, -2.5, 3.0);
			S.Rotation = FRotator(10.0, 20.0, 30.0);
			// The 77 goes into the transient Cached member; it must be non-zero, or the test could
			// not tell a skipped member from a written one.
			S.Inner = FTestInner{5, TEXT("five"), 77};
			S.DerivedInner.Count = 6;
			S.DerivedInner.Extra = 0.5f;
			S.Target = Referent;
			S.RawTarget = Referent;
			S.WeakTarget = Referent;
			// No object is created for this path. A soft reference keeps the path itself, so it
			// survives the round trip without a target.
			S.SoftTarget = TSoftObjectPtr<UTestShape>(FSoftObjectPath(TEXT("/Game/Shapes/Big.Big")));
			S.SoftClass = TSoftClassPtr<UTestShape>(UTestRing::StaticClass());
			S.ShapeClass = UTestSquare::StaticClass();
			S.AnyClass = UTestCircle::StaticClass();
			S.Path = FSoftObjectPath(TEXT("/Game/Map.Map:PersistentLevel.Thing"));
			S.Numbers = {3, 1, 2};
			S.Inners = {FTestInner{1, TEXT("a"), 0}, FTestInner{2, TEXT("b"), 0}};
			S.Flags = {true, false, true};
			S.Scores.Add(TEXT("alpha"), 1.0f);
			S.Scores.Add(TEXT("beta"), -2.0f);
			S.ById.Add(7, TEXT("Seven"));
			// An integer key, and a negative one: JSON object keys are strings, so this map needs
			// another written form than Scores.
			S.ById.Add(-1, TEXT("MinusOne"));
			// The outer is Source, which makes the ring part of that object. Its class is narrower
			// than the property's UTestShape, so the JSON has to record the class for the copy to
			// be a ring again.
			UTestRing* Owned = NewObject<UTestRing>(Source, TEXT("OwnedRing"));
			Owned->Radius = 9.0;
			S.Owned = Owned;
			S.Scratch = 123;
		}
	};

	TEST(PropertyJson, RoundTripOfEveryKind)
	{
		FJsonFixture Fixture(TEXT("/Temp/Json/RoundTrip"));
		const FString Text = FPropertyJson::ObjectToJsonString(Fixture.Source);

		// Starts from default values in the same package, so a match below comes from the JSON and
		// not from shared state.
		UTestAllKinds* Copy = NewObject<UTestAllKinds>(Fixture.Package, TEXT("Copy"));
		FString Error;
		ASSERT_TRUE(FPropertyJson::JsonStringToObject(Text, Copy, &Error)) << *Error;

		const UTestAllKinds& S = *Fixture.Source;
		const UTestAllKinds& C = *Copy;
		EXPECT_EQ(C.bFlag, S.bFlag);
		EXPECT_EQ(C.I8, S.I8);
		EXPECT_EQ(C.I16, S.I16);
		EXPECT_EQ(C.I32, S.I32);
		EXPECT_EQ(C.I64, S.I64);
		EXPECT_EQ(C.U8, S.U8);
		EXPECT_EQ(C.U16, S.U16);
		EXPECT_EQ(C.U32, S.U32);
		EXPECT_EQ(C.U64, S.U64);
		// Exact comparison is intended for both floating-point members: writing and reading must
		// not lose a digit.
		EXPECT_EQ(C.F32, S.F32);
		EXPECT_EQ(C.F64, S.F64);
		EXPECT_EQ(C.Str, S.Str);
		EXPECT_EQ(C.Name, S.Name);
		EXPECT_EQ(C.Text.ToString(), S.Text.ToString());
		EXPECT_EQ(C.LocalizedText.ToString(), FString(TEXT("Start Game")));
		// The text alone would also match for a plain string. Key and namespace prove that it is
		// still localizable; the empty fallback makes a missing key fail the comparison.
		EXPECT_EQ(FTextInspector::GetKey(C.LocalizedText).Get(FString()), FString(TEXT("Start")));
		EXPECT_EQ(FTextInspector::GetNamespace(C.LocalizedText).Get(FString()), FString(TEXT("Menu")));
		EXPECT_EQ(C.Color, S.Color);
		EXPECT_EQ(C.Signed, S.Signed);
		EXPECT_EQ(C.Location, S.Location);
		EXPECT_EQ(C.Rotation.Yaw, S.Rotation.Yaw);
		EXPECT_EQ(C.Inner, S.Inner);
		// Needs its own check, since the equality above ignores Cached.
		EXPECT_EQ(C.Inner.Cached, 0) << "transient struct members are not written";
		EXPECT_EQ(C.DerivedInner.Count, 6);
		EXPECT_EQ(C.DerivedInner.Extra, 0.5f);
		EXPECT_EQ(C.Target.Get(), Fixture.Referent);
		EXPECT_EQ(C.RawTarget, Fixture.Referent);
		EXPECT_EQ(C.WeakTarget.Get(), Fixture.Referent);
		EXPECT_EQ(C.SoftTarget, S.SoftTarget);
		EXPECT_EQ(C.SoftClass.Get(), UTestRing::StaticClass());
		EXPECT_EQ(C.ShapeClass.Get(), UTestSquare::StaticClass());
		EXPECT_EQ(C.AnyClass, UTestCircle::StaticClass());
		EXPECT_EQ(C.Path, S.Path);
		EXPECT_EQ(C.Numbers, S.Numbers);
		EXPECT_EQ(C.Inners, S.Inners);
		EXPECT_EQ(C.Flags, S.Flags);
		ASSERT_EQ(C.Scores.Num(), 2);
		// FindRef returns a default for a missing key, so a lost entry would read as 0 and fail
		// against -2.
		EXPECT_EQ(C.Scores.FindRef(TEXT("beta")), -2.0f);
		ASSERT_EQ(C.ById.Num(), 2);
		EXPECT_EQ(C.ById.FindRef(-1), FName(TEXT("MinusOne")));
		// The instanced object is a new object owned by the copy, of the written class.
		ASSERT_NE(C.Owned.Get(), nullptr);
		EXPECT_NE(C.Owned.Get(), S.Owned.Get());
		EXPECT_EQ(C.Owned->GetOuter(), Copy);
		EXPECT_EQ(C.Owned->GetClass(), UTestRing::StaticClass());
		// The default radius is 1.0, so 9.0 shows that the nested object's properties were read
		// and not just its class.
		EXPECT_EQ(static_cast<UTestRing*>(C.Owned.Get())->Radius, 9.0);
		EXPECT_EQ(C.Scratch, 0) << "transient properties are not written";

		// Writing the copy gives the same document.
		EXPECT_EQ(FPropertyJson::ObjectToJson(Copy), FPropertyJson::ObjectToJson(Fixture.Source));
	}

	TEST(PropertyJson, WrittenFormsOfTheKinds)
	{
		FJsonFixture Fixture(TEXT("/Temp/Json/Forms"));
		const json Json = FPropertyJson::ObjectToJson(Fixture.Source);
		// An enum is written as its number, even though its names are registered.
		EXPECT_EQ(Json["Color"], json(200));
		EXPECT_EQ(Json["Location"], json::parse(R"({"X":1.0,"Y":-2.5,"Z":3.0})"));
		EXPECT_EQ(Json["Target"], json("/Temp/Json/Forms.Referent"));
		// Class paths drop the C++ prefix: UTestSquare appears as TestSquare.
		EXPECT_EQ(Json["ShapeClass"], json("/Script/KestruneGame.TestSquare"));
		EXPECT_EQ(Json["SoftTarget"], json("/Game/Shapes/Big.Big"));
		EXPECT_EQ(Json["Scores"], json::parse(R"({"alpha":1.0,"beta":-2.0})"));
		// A map with string keys becomes an object, as Scores does above, and this one with
		// integer keys becomes an array.
		EXPECT_TRUE(Json["ById"].is_array());
		EXPECT_EQ(Json["LocalizedText"]["Key"], json("Start"));
		EXPECT_EQ(Json["Owned"]["$Class"], json("/Script/KestruneGame.TestRing"));
		EXPECT_FALSE(Json.contains("Scratch"));
		EXPECT_FALSE(Json["Inner"].contains("Cached"));

		FPropertyJsonOptions SaveGameOnly;
		// Acts as a filter: properties without this flag are left out of the result altogether,
		// not written as null.
		SaveGameOnly.RequiredFlags = CPF_SaveGame;
		const json Saved = FPropertyJson::ObjectToJson(Fixture.Source, SaveGameOnly);
		EXPECT_EQ(Saved.size(), 3u);
		EXPECT_TRUE(Saved.contains("bFlag") && Saved.contains("I32") && Saved.contains("Str"));
	}

	TEST(PropertyJson, ReadsAlternativeFormsAndKeepsMissingProperties)
	{
		FJsonFixture Fixture(TEXT("/Temp/Json/Alternatives"));
		UTestAllKinds* Object = NewObject<UTestAllKinds>(Fixture.Package);
		// Not mentioned in the text below, so it must still be 99 after the read.
		Object->I64 = 99;
		FScopedLogCapture Capture(false);
		FString Error;
		// Each entry departs from the written form: "color" differs in case from Color and gives a
		// name instead of 4, bFlag is a number, I32 has a decimal point but no fraction, ById is
		// an object whose key "12" is parsed to 12, and Scores is an array of pairs. The unknown
		// name "Typo" is logged and does not fail the read.
		ASSERT_TRUE(FPropertyJson::JsonStringToObject(TEXT(R"({
			"color": "Green",
			"bFlag": 1,
			"I32": 7.0,
			"Text": {"SourceString": "only source"},
			"ById": {"12": "Twelve"},
			"Scores": [{"Key": "x", "Value": 3}],
			"Target": null,
			"Typo": 5
		})"), Object, &Error)) << *Error;
		EXPECT_EQ(Object->Color, ETestColor::Green);
		EXPECT_TRUE(Object->bFlag);
		EXPECT_EQ(Object->I32, 7);
		EXPECT_EQ(Object->Text.ToString(), FString(TEXT("only source")));
		EXPECT_EQ(Object->ById.FindRef(12), FName(TEXT("Twelve")));
		EXPECT_EQ(Object->Scores.FindRef(TEXT("x")), 3.0f);
		EXPECT_EQ(Object->I64, 99) << "absent properties keep their values";
		EXPECT_TRUE(Capture.Contains(TEXT("Typo")));
	}

	TEST(PropertyJson, ReadingWithRequiredFlagsSetsOnlyThoseProperties)
	{
		FJsonFixture Fixture(TEXT("/Temp/Json/RequiredOnRead"));
		UTestAllKinds* Object = NewObject<UTestAllKinds>(Fixture.Package);
		// Both starting values differ from those in the text, so it is visible which property was
		// set: I32 goes from 1 to 7, while I64 ignores the 5.
		Object->I32 = 1;
		Object->I64 = 99;
		FPropertyJsonOptions SaveGameOnly;
		SaveGameOnly.RequiredFlags = CPF_SaveGame;
		FString Error;
		ASSERT_TRUE(FPropertyJson::JsonStringToObject(TEXT(R"({"I32":7,"I64":5})"), Object, &Error, SaveGameOnly)) << *Error;
		EXPECT_EQ(Object->I32, 7) << "a save-game property is read";
		EXPECT_EQ(Object->I64, 99) << "a property without the save-game flag keeps its value";
	}

	struct FBadJsonCase
	{
		const TCHAR* Json;
		// A fragment that the error must contain, not the whole message. It often includes the
		// path to the bad value.
		const TCHAR* ExpectedInError;
	};

	TEST(PropertyJson, BadInputGivesClearErrorsAndChangesNothing)
	{
		// The cases move from text that does not parse to values that do not fit. 1e400 exceeds
		// the largest double, about 1.8e308, so it fails as malformed before any property is
		// looked at, whereas 300 parses and is then refused by int8, whose maximum is 127. Errors
		// in nested data name the full path, such as Inners[1].Count with a zero-based index.
		// Later cases cover paths, classes and map keys.
		const FBadJsonCase Cases[] = {
			{TEXT(R"({"I32": 1,)"), TEXT("malformed JSON")},
			{TEXT(R"({"Extra": 1e400})"), TEXT("malformed JSON")},
			{TEXT(R"({"I32": -1e999})"), TEXT("malformed JSON")},
			{TEXT(R"([1, 2])"), TEXT("expected an object")},
			{TEXT(R"({"I8": 300})"), TEXT("I8: 300 does not fit")},
			{TEXT(R"({"U32": -1})"), TEXT("U32: -1 does not fit")},
			{TEXT(R"({"I32": 1.5})"), TEXT("I32")},
			{TEXT(R"({"I32": "12"})"), TEXT("I32: expected a whole number, got a string")},
			{TEXT(R"({"bFlag": "yes"})"), TEXT("bFlag: expected a boolean")},
			{TEXT(R"({"Str": 5})"), TEXT("Str: expected a string, got a number")},
			{TEXT(R"({"Color": "Purple"})"), TEXT("\"Purple\" is not a value")},
			{TEXT(R"({"Color": 256})"), TEXT("does not fit")},
			{TEXT(R"({"Signed": "High"})"), TEXT("is not a value")},
			{TEXT(R"({"Location": {"X": "far"}})"), TEXT("Location.X: expected a number")},
			{TEXT(R"({"Inners": [{"Count": 1}, {"Count": "two"}]})"), TEXT("Inners[1].Count")},
			{TEXT(R"({"Numbers": {"a": 1}})"), TEXT("Numbers: expected an array")},
			{TEXT(R"({"ShapeClass": "/Script/KestruneGame.TestLifecycle"})"), TEXT("not a TestShape")},
			{TEXT(R"({"ShapeClass": "/Script/KestruneGame.NoSuchClass"})"), TEXT("unknown class")},
			{TEXT(R"({"RawTarget": "/Temp/Json/Bad.Square"})"), TEXT("is a TestSquare, not a TestCircle")},
			{TEXT(R"({"Target": "../../etc/passwd"})"), TEXT("not an object path")},
			{TEXT(R"({"SoftTarget": "/Game/../x.x"})"), TEXT("SoftTarget")},
			{TEXT(R"({"Owned": {"$Class": "/Script/KestruneGame.TestAbstractShape"}})"), TEXT("abstract")},
			{TEXT(R"({"Owned": {"$Class": "/Script/KestruneGame.TestLifecycle"}})"), TEXT("is not a TestShape")},
			{TEXT(R"({"ById": [{"Key": 1, "Value": "a"}, {"Key": 1, "Value": "b"}]})"), TEXT("the key appears twice")},
			{TEXT(R"({"ById": {"one": "a"}})"), TEXT("ById")},
		};
		// Classes are found by name only once built: build the ones the cases name, whatever ran before.
		UTestLifecycle::StaticClass();
		UTestAbstractShape::StaticClass();
		UPackage* Package = CreatePackage(TEXT("/Temp/Json/Bad"));
		// Must exist for the RawTarget case: the path has to resolve to a real square for the
		// error to be about its type and not about a missing object.
		NewObject<UTestSquare>(Package, TEXT("Square"));
		UTestAllKinds* Object = NewObject<UTestAllKinds>(Package);
		// Set to non-default values, so a failed read that resets properties is noticed as well as
		// one that assigns them.
		Object->I32 = 11;
		Object->Numbers = {4};
		const FString Before = FPropertyJson::ObjectToJsonString(Object);
		for (const FBadJsonCase& Case : Cases)
		{
			SCOPED_TRACE(Case.Json);
			// Valid properties before the bad one must not be applied either.
			FString Text(Case.Json);
			// Puts a valid property in front: {"I8": 300} becomes {"I64": 5, "I8": 300}, with
			// RightChop(1) dropping the original brace. The array case does not start this way and
			// is used as it stands.
			if (Text.StartsWith(TEXT("{\"")))
			{
				Text = FString(TEXT("{\"I64\": 5, ")) + Text.RightChop(1);
			}
			FString Error;
			EXPECT_FALSE(FPropertyJson::JsonStringToObject(Text, Object, &Error));
			EXPECT_TRUE(Error.Contains(Case.ExpectedInError)) << *Error;
			// I64 would read 5 here if properties were applied one by one before the bad value was
			// met.
			EXPECT_EQ(FPropertyJson::ObjectToJsonString(Object).ToStdString(), Before.ToStdString());
		}
	}

	TEST(PropertyJson, NestingIsLimitedWhenParsed)
	{
		// Builds Depth openers, the inner text, then Depth closers: depth 2 with brackets gives
		// [[]]. Objects need an inner value, since a key must be followed by one: depth 2 with "1"
		// gives {"a":{"a":1}}.
		const auto Nested = [](int32 Depth, const char* Open, const char* Close, const char* Inner = "")
		{
			std::string Text;
			for (int32 Level = 0; Level < Depth; ++Level)
			{
				Text += Open;
			}
			Text += Inner;
			for (int32 Level = 0; Level < Depth; ++Level)
			{
				Text += Close;
			}
			return FString(Text);
		};
		json Parsed;
		FString Error;
		// The limit is inclusive: exactly MaxDepth levels parse, for arrays and objects alike, and
		// one more is refused.
		EXPECT_TRUE(FPropertyJson::ParseJson(Nested(FPropertyJson::MaxDepth, "[", "]"), Parsed, &Error)) << *Error;
		EXPECT_TRUE(FPropertyJson::ParseJson(Nested(FPropertyJson::MaxDepth, "{\"a\":", "}", "1"), Parsed, &Error))
			<< *Error;
		EXPECT_FALSE(FPropertyJson::ParseJson(Nested(FPropertyJson::MaxDepth + 1, "[", "]"), Parsed, &Error));
		EXPECT_TRUE(Error.Contains(TEXT("nested deeper than 128 levels"))) << *Error;
		// Deep enough that unbounded recursion could exhaust the stack, so the limit has to stop
		// the parse early and not be checked on a finished document.
		EXPECT_FALSE(FPropertyJson::ParseJson(Nested(200000, "[", "]"), Parsed, &Error));
		// The same depth with no closers: the refusal must not depend on finding the matching
		// ends.
		EXPECT_FALSE(FPropertyJson::ParseJson(Nested(200000, "[", ""), Parsed, &Error));
		// Brackets inside strings, escaped quotes included, are text, not nesting.
		const FString InString = FString(TEXT("{\"Text\": \"\\\"")) + Nested(500, "[", "") + FString(TEXT("\"}"));
		ASSERT_TRUE(FPropertyJson::ParseJson(InString, Parsed, &Error)) << *Error;
		// The escaped quote counts as one character, and the 500 brackets follow it. Had they
		// counted as nesting, 500 would have exceeded the limit of 128.
		EXPECT_EQ(Parsed["Text"].get<std::string>().size(), 501u);
	}

	TEST(PropertyJson, UnresolvedHardReferenceIsLeftEmptyWithAWarning)
	{
		UTestAllKinds* Object = NewObject<UTestAllKinds>();
		FScopedLogCapture Capture(false);
		FString Error;
		// The path is well formed but leads to no object, so this is a warning and the read goes
		// on to set I32. A string that is not an object path at all fails the read instead.
		ASSERT_TRUE(FPropertyJson::JsonStringToObject(TEXT(R"({"Target": "/Game/Textures/Missing.Missing", "I32": 3})"), Object, &Error)) << *Error;
		EXPECT_EQ(Object->Target.Get(), nullptr);
		EXPECT_EQ(Object->I32, 3);
		EXPECT_TRUE(Capture.Contains(TEXT("/Game/Textures/Missing.Missing could not be found")));
	}

	TEST(PropertyJson, StructsAndSingleValues)
	{
		FTestDerivedInner Value;
		FString Error;
		// Base and derived members sit side by side in one flat JSON object, in any order: Extra
		// belongs to the derived struct, Count and Label to its base.
		ASSERT_TRUE(FPropertyJson::JsonToStruct(json::parse(R"({"Count": 3, "Extra": 1.25, "Label": "x"})"),
			FTestDerivedInner::StaticStruct(), &Value, &Error)) << *Error;
		EXPECT_EQ(Value.Count, 3);
		EXPECT_EQ(Value.Extra, 1.25f);
		EXPECT_EQ(FPropertyJson::StructToJson(FTestDerivedInner::StaticStruct(), &Value)["Label"], json("x"));
		// Reuses the filled struct, so Count must keep the 3 from the successful read.
		EXPECT_FALSE(FPropertyJson::JsonToStruct(json::parse(R"({"Count": "x"})"), FTestDerivedInner::StaticStruct(), &Value, &Error));
		EXPECT_EQ(Value.Count, 3);

		// A property descriptor can be used without an object of its class. The address passed
		// with it below is that of the value itself, here a local array, not of a containing
		// object.
		const FProperty* Numbers = UTestAllKinds::StaticClass()->FindPropertyByName(TEXT("Numbers"));
		TArray<int32> Array;
		ASSERT_TRUE(FPropertyJson::JsonToPropertyValue(*Numbers, json::parse("[5, 6]"), &Array, nullptr, &Error)) << *Error;
		EXPECT_EQ(Array, (TArray<int32>{5, 6}));
		// The first element is valid and the second is not. The array keeps both old elements, so
		// a single value is also replaced as a whole or not at all.
		EXPECT_FALSE(FPropertyJson::JsonToPropertyValue(*Numbers, json::parse("[5, true]"), &Array, nullptr, &Error));
		EXPECT_EQ(Array, (TArray<int32>{5, 6}));
		EXPECT_EQ(FPropertyJson::PropertyValueToJson(*Numbers, &Array), json::parse("[5, 6]"));
	}
}

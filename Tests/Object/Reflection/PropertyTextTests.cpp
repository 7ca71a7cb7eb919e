/*
 * Checks the conversion of property values to text and back. Each table row imports a text into a
 * fresh object, then compares the exported form with the expected one and imports that export
 * again to prove that nothing is lost. Rows that must fail check the error and that the value is
 * as it was before. The last test does the same kind of work on a bare struct, without an object
 * or a property around it.
 */
#include "Object/ObjectTestTypes.h"
#include "Object/Reflection/PropertyText.h"
#include "Object/UObject/Package.h"

#include <gtest/gtest.h>

namespace
{
	// Returns a reference so callers need no null test; the name must therefore be a member of
	// UTestAllKinds.
	const FProperty& PropertyOf(const TCHAR* Name)
	{
		const FProperty* Property = UTestAllKinds::StaticClass()->FindPropertyByName(FName(Name));
		check(Property != nullptr);
		return *Property;
	}

	// One import: the property to write, the text to read and the expected outcome.
	struct FImportCase
	{
		const TCHAR* Property;
		const TCHAR* Text;
		// What the value exports as after a successful import; null when the import must fail.
		const TCHAR* Exported;
	};

	TEST(PropertyText, ImportExportTable)
	{
		// Exported text is a normal form and may differ from the input: "7.0" becomes 7, "4"
		// becomes Green, and a bare z gains quotes. Struct members that the text leaves out keep
		// their value, so (Y=9) gives X=0 and Z=0. Trailing text, duplicate map keys and values
		// that would be rounded or overflow are refused.
		const FImportCase Cases[] = {
			{TEXT("bFlag"), TEXT("True"), TEXT("True")},
			{TEXT("bFlag"), TEXT(" yes "), TEXT("True")},
			{TEXT("bFlag"), TEXT("0"), TEXT("False")},
			{TEXT("bFlag"), TEXT("maybe"), nullptr},
			{TEXT("I8"), TEXT("-128"), TEXT("-128")},
			{TEXT("I8"), TEXT("128"), nullptr},
			{TEXT("U8"), TEXT("-1"), nullptr},
			{TEXT("I32"), TEXT("12abc"), nullptr},
			{TEXT("I32"), TEXT("7.0"), TEXT("7")},
			{TEXT("I32"), TEXT("7.5"), nullptr},
			{TEXT("U64"), TEXT("18446744073709551615"), TEXT("18446744073709551615")},
			{TEXT("F32"), TEXT("0.25"), TEXT("0.25")},
			{TEXT("F64"), TEXT("-1e300"), TEXT("-1e+300")},
			{TEXT("F32"), TEXT("1e300"), nullptr},
			{TEXT("Str"), TEXT("plain words"), TEXT("\"plain words\"")},
			{TEXT("Str"), TEXT("\"with \\\"quote\\\" and, comma\""), TEXT("\"with \\\"quote\\\" and, comma\"")},
			{TEXT("Str"), TEXT("\"unclosed"), nullptr},
			{TEXT("Name"), TEXT("SomeName"), TEXT("\"SomeName\"")},
			{TEXT("Text"), TEXT("NSLOCTEXT(\"Menu\", \"Start\", \"Start Game\")"), TEXT("NSLOCTEXT(\"Menu\", \"Start\", \"Start Game\")")},
			{TEXT("Text"), TEXT("INVTEXT(\"Fixed\")"), TEXT("\"Fixed\"")},
			{TEXT("Text"), TEXT("NSLOCTEXT(\"Menu\", Start)"), nullptr},
			{TEXT("Color"), TEXT("Green"), TEXT("Green")},
			{TEXT("Color"), TEXT("ETestColor::Blue"), TEXT("Blue")},
			{TEXT("Color"), TEXT("4"), TEXT("Green")},
			{TEXT("Color"), TEXT("Purple"), nullptr},
			{TEXT("Signed"), TEXT("-300"), TEXT("-300")},
			{TEXT("Location"), TEXT("(X=1,Y=2.5,Z=-3)"), TEXT("(X=1,Y=2.5,Z=-3)")},
			{TEXT("Location"), TEXT("(Y=9)"), TEXT("(X=0,Y=9,Z=0)")},
			{TEXT("Location"), TEXT("(X=1,W=2)"), nullptr},
			{TEXT("Location"), TEXT("(X=1,Y=2"), nullptr},
			{TEXT("Inner"), TEXT("(Count=3,Label=\"a,b\")"), TEXT("(Count=3,Label=\"a,b\")")},
			{TEXT("Numbers"), TEXT("(1, 2,3)"), TEXT("(1,2,3)")},
			{TEXT("Numbers"), TEXT("()"), TEXT("()")},
			{TEXT("Numbers"), TEXT("(1,x)"), nullptr},
			{TEXT("Inners"), TEXT("((Count=1),(Count=2,Label=z))"), TEXT("((Count=1,Label=\"\"),(Count=2,Label=\"z\"))")},
			{TEXT("Scores"), TEXT("((\"a\",1.5),(b,2))"), TEXT("((\"a\",1.5),(\"b\",2))")},
			{TEXT("Scores"), TEXT("((a,1),(a,2))"), nullptr},
			{TEXT("ShapeClass"), TEXT("/Script/KestruneGame.TestRing"), TEXT("/Script/KestruneGame.TestRing")},
			{TEXT("ShapeClass"), TEXT("TestSquare"), TEXT("/Script/KestruneGame.TestSquare")},
			{TEXT("ShapeClass"), TEXT("None"), TEXT("None")},
			{TEXT("ShapeClass"), TEXT("/Script/KestruneGame.TestLifecycle"), nullptr},
			{TEXT("SoftTarget"), TEXT("/Game/A/B.B"), TEXT("/Game/A/B.B")},
			{TEXT("SoftTarget"), TEXT("\"/Game/A/B.B\""), TEXT("/Game/A/B.B")},
			{TEXT("SoftTarget"), TEXT("/Game/../B.B"), nullptr},
			{TEXT("SoftClass"), TEXT("None"), TEXT("None")},
			{TEXT("I32"), TEXT("5 6"), nullptr},
		};
		// The results are dropped; the calls make sure these classes exist before the rows name
		// them in text. TestLifecycle is among them so that its row names a real class that
		// ShapeClass must still refuse.
		UTestRing::StaticClass();
		UTestSquare::StaticClass();
		UTestLifecycle::StaticClass();
		for (const FImportCase& Case : Cases)
		{
			SCOPED_TRACE(*FString::Printf(TEXT("%s = %s"), Case.Property, Case.Text));
			UTestAllKinds* Object = NewObject<UTestAllKinds>();
			// A non-empty start makes both outcomes visible: "()" must clear the 42, and the
			// failing "(1,x)" must leave (42), not a half-read (1).
			Object->Numbers = {42};
			const FProperty& Property = PropertyOf(Case.Property);
			void* Value = Property.ContainerPtrToValuePtr(static_cast<UObject*>(Object));
			const FString Before = FPropertyText::ExportText(Property, Value);
			FString Error;
			const bool bImported = FPropertyText::ImportText(Property, Case.Text, Value, Object, &Error);
			if (Case.Exported)
			{
				EXPECT_TRUE(bImported) << *Error;
				EXPECT_EQ(FPropertyText::ExportText(Property, Value).ToStdString(), std::string(Case.Exported));
				// What was exported imports back to the same value.
				FPropertyValueBuffer Again(Property);
				// The second import goes into a separate buffer, so a match with Value cannot come
				// from what the first import left behind.
				EXPECT_TRUE(FPropertyText::ImportText(Property, FPropertyText::ExportText(Property, Value), Again.Get(), Object, &Error)) << *Error;
				EXPECT_TRUE(Property.Identical(Again.Get(), Value));
			}
			else
			{
				EXPECT_FALSE(bImported);
				// The error has to begin with the property's name, so that a message can be traced
				// to its member.
				EXPECT_TRUE(Error.StartsWith(Case.Property)) << *Error;
				EXPECT_EQ(FPropertyText::ExportText(Property, Value).ToStdString(), Before.ToStdString()) << "a failed import changes nothing";
			}
			Object->MarkAsGarbage();
		}
		// One collection after the loop clears the objects that the rows marked as garbage.
		CollectGarbage();
	}

	TEST(PropertyText, StructTextReadsConfigRows)
	{
		FTestInner Row{1, TEXT("keep"), 0};
		FString Error;
		EXPECT_TRUE(FPropertyText::ImportStructText(FTestInner::StaticStruct(), TEXT("(Count=9)"), &Row, &Error)) << *Error;
		EXPECT_EQ(Row.Count, 9);
		// Label is not in the text, so it keeps its old value instead of being reset.
		EXPECT_EQ(Row.Label, FString(TEXT("keep")));
		EXPECT_FALSE(FPropertyText::ImportStructText(FTestInner::StaticStruct(), TEXT("(Count=10,Bogus=1)"), &Row, &Error));
		EXPECT_TRUE(Error.Contains(TEXT("no member Bogus"))) << *Error;
		// Count=10 comes before the unknown member and is valid by itself, yet Row still has 9: a
		// struct import applies as a whole or not at all.
		EXPECT_EQ(Row.Count, 9);
		// Only Count and Label are written, though the struct also has a Cached member.
		EXPECT_EQ(FPropertyText::ExportStructText(FTestInner::StaticStruct(), &Row).ToStdString(), std::string("(Count=9,Label=\"keep\")"));
	}
}

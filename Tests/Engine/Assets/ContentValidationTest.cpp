// Validation of a whole content folder: each problem is reported once, with its asset, as an error or
// a warning (a reference to an asset that does not exist is an error); good assets and classes report
// nothing.
#include "Engine/EngineTestHelpers.h"

#include "Engine/Assets/ContentValidation.h"
#include "Engine/Assets/PrimaryDataAsset.h"
#include "Object/UObject/DataValidation.h"

#include <gtest/gtest.h>

class UValidationTestAsset : public UPrimaryDataAsset
{
	KCLASS(UValidationTestAsset, UPrimaryDataAsset, KPROPERTY(Count), KPROPERTY(Other))

public:
	int32 Count = 0;
	UValidationTestAsset* Other = nullptr;

	// Negative counts are errors, counts above 100 only warnings. Count 13 is an error reported the way
	// many checks do it: the error goes into the context and the answer is the base's (not validated).
	EDataValidationResult IsDataValid(FDataValidationContext& Context) const override
	{
		if (Count == 13)
		{
			Context.AddError(FText::FromString(TEXT("Count 13 is not allowed")));
			return UPrimaryDataAsset::IsDataValid(Context);
		}
		if (Count > 100)
		{
			Context.AddWarning(FText::FromString(FString::Printf(TEXT("Count %d is unusually high"), Count)));
		}
		if (Count < 0)
		{
			Context.AddError(FText::FromString(FString::Printf(TEXT("Count %d is negative"), Count)));
			return EDataValidationResult::Invalid;
		}
		return EDataValidationResult::Valid;
	}
};

namespace
{
	TEST(ContentValidation, EachProblemIsReportedWithItsAsset)
	{
		UValidationTestAsset::StaticClass();
		EngineTest::FTempProject Project;
		Project.Write("Content/Good/DA_Good.json", R"({"$Class": "ValidationTestAsset", "Count": 3})");
		Project.Write("Content/Good/BP_Good.json", R"({"$Parent": "ValidationTestAsset", "Count": 4})");
		Project.Write("Content/Bad/DA_Negative.json", R"({"$Class": "ValidationTestAsset", "Count": -1})");
		Project.Write("Content/Bad/DA_High.json", R"({"$Class": "ValidationTestAsset", "Count": 500})");
		Project.Write("Content/Bad/DA_Dangling.json", R"({"$Class": "ValidationTestAsset", "Other": "/Game/Nowhere/DA_Gone"})");
		Project.Write("Content/Bad/BP_Negative.json", R"({"$Parent": "ValidationTestAsset", "Count": -5})");
		// An abstract class may leave its values for its children to set.
		Project.Write("Content/Good/BP_AbstractBase.json", R"({"$Parent": "ValidationTestAsset", "$Abstract": true, "Count": -1})");
		Project.Write("Content/Bad/BP_Unknown.json", R"({"$Parent": "ValidationTestAsset", "Cuont": 1})");
		Project.Write("Content/Bad/Broken.json", R"({"$Class": )");
		Project.Write("Content/Bad/DA_Unlucky.json", R"({"$Class": "ValidationTestAsset", "Count": 13})");

		const FContentValidationReport Report = ContentValidation::ValidateContent();
		EXPECT_EQ(Report.NumAssets, 10);
		FString All;
		for (const FContentValidationMessage& Message : Report.Messages)
		{
			All += FContentValidationReport::FormatMessage(Message) + TEXT("\n");
		}
		struct FExpected
		{
			const TCHAR* Asset;
			bool bError;
			const TCHAR* Text;
		};
		const FExpected Expected[] = {
			{TEXT("/Game/Bad/BP_Negative.BP_Negative_C"), true, TEXT("Count -5 is negative")},
			{TEXT("/Game/Bad/BP_Unknown.BP_Unknown_C"), true, TEXT("Cuont: ValidationTestAsset has no property")},
			{TEXT("/Game/Bad/Broken.Broken"), true, TEXT("is not valid JSON")},
			{TEXT("/Game/Bad/DA_Dangling.DA_Dangling"), true, TEXT("/Game/Nowhere/DA_Gone")},
			{TEXT("/Game/Bad/DA_High.DA_High"), false, TEXT("Count 500 is unusually high")},
			{TEXT("/Game/Bad/DA_Negative.DA_Negative"), true, TEXT("Count -1 is negative")},
			{TEXT("/Game/Bad/DA_Unlucky.DA_Unlucky"), true, TEXT("Count 13 is not allowed")},
		};
		for (const FExpected& Entry : Expected)
		{
			int32 Found = 0;
			for (const FContentValidationMessage& Message : Report.Messages)
			{
				Found += (Message.Asset == Entry.Asset && Message.bError == Entry.bError && Message.Text.Contains(Entry.Text)) ? 1 : 0;
			}
			EXPECT_GE(Found, 1) << *FString(Entry.Asset) << "\n" << *All;
		}
		for (const FContentValidationMessage& Message : Report.Messages)
		{
			EXPECT_FALSE(Message.Asset.Contains(TEXT("/Game/Good/"))) << *All;
		}
		EXPECT_EQ(Report.NumErrors, 6) << *All;
		EXPECT_TRUE(Report.HasErrors());
		EXPECT_EQ(Report.NumWarnings, Report.Messages.Num() - Report.NumErrors);
	}
}

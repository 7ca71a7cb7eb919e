#include "Engine/Assets/ContentValidation.h"

#include "Core/Logging/LogCapture.h"
#include "Core/Misc/FileHelper.h"
#include "Core/Misc/Paths.h"
#include "Engine/Assets/ContentClasses.h"
#include "Engine/Assets/ContentLoader.h"
#include "Object/Reflection/PropertyJson.h"
#include "Object/UObject/Class.h"
#include "Object/UObject/DataValidation.h"
#include "Object/UObject/Object.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
	void Add(FContentValidationReport& Report, const FString& Asset, bool bError, const FString& Text)
	{
		Report.Messages.Add(FContentValidationMessage{Asset, bError, Text});
		++(bError ? Report.NumErrors : Report.NumWarnings);
	}

	// The warnings and errors logged while one asset was loaded are that asset's.
	void AddLogged(FContentValidationReport& Report, const FString& Asset, const FScopedLogCapture& Capture)
	{
		// A load may read a document twice (checked first, then read): each line counts once.
		TArray<FString> Seen;
		for (const FCapturedLogLine& Line : Capture.GetLines())
		{
			if (Seen.Contains(Line.Message))
			{
				continue;
			}
			Seen.Add(Line.Message);
			if (Line.Verbosity == ELogVerbosity::Error || Line.Verbosity == ELogVerbosity::Fatal)
			{
				Add(Report, Asset, true, Line.Message);
			}
			else if (Line.Verbosity == ELogVerbosity::Warning)
			{
				Add(Report, Asset, false, Line.Message);
			}
		}
	}

	void AddValidation(FContentValidationReport& Report, const FString& Asset, const UObject* Object)
	{
		FDataValidationContext Context;
		const EDataValidationResult Result = Object->IsDataValid(Context);
		for (const FText& Error : Context.GetErrors())
		{
			Add(Report, Asset, true, Error.ToString());
		}
		for (const FText& Warning : Context.GetWarnings())
		{
			Add(Report, Asset, false, Warning.ToString());
		}
		if (Result == EDataValidationResult::Invalid && Context.GetNumErrors() == 0)
		{
			Add(Report, Asset, true, TEXT("refused by its validation"));
		}
	}
}

FString FContentValidationReport::FormatMessage(const FContentValidationMessage& Message)
{
	return FString::Printf(TEXT("%s: %s: %s"), *Message.Asset, Message.bError ? TEXT("error") : TEXT("warning"), *Message.Text);
}

FContentValidationReport ContentValidation::ValidateContent()
{
	ContentLoader::InstallLoaderHooks();
	FContentValidationReport Report;
	for (const std::string& Relative : ContentClasses::ListContentFiles())
	{
		++Report.NumAssets;
		const FString PackageName = FString(TEXT("/Game/")) + FString(Relative.c_str());
		const int32 Slash = PackageName.Find(TEXT("/"), ESearchCase::CaseSensitive, ESearchDir::FromEnd);
		const FString ObjectPath = PackageName + FString(TEXT(".")) + PackageName.Mid(Slash + 1);
		FContentPath Path;
		FString Error;
		if (!ContentLoader::ResolveObjectPath(ObjectPath, Path, &Error))
		{
			Add(Report, ObjectPath, true, Error);
			continue;
		}
		FString Text;
		nlohmann::json Json;
		if (!FFileHelper::LoadFileToString(Text, *Path.FilePath) || !FPropertyJson::ParseJson(Text, Json, &Error))
		{
			Add(Report, ObjectPath, true, FString::Printf(TEXT("%s is not valid JSON: %s"), *Path.FilePath, *Error));
			continue;
		}
		if (ContentClasses::IsClassFile(Json))
		{
			const FString ClassPath = ContentClasses::MakeClassPath(Path.PackageName);
			FScopedLogCapture Capture(false);
			UClass* Class = ContentClasses::LoadClass(ClassPath, &Error);
			if (Class == nullptr)
			{
				// The refusal is in the log and in Error; report it once.
				Add(Report, ClassPath, true, Error);
				continue;
			}
			AddLogged(Report, ClassPath, Capture);
			// An abstract class may leave values for its children to set; its children are validated.
			const UObject* Default = Class->GetDefaultObject();
			if (Default != nullptr && !Class->HasAnyClassFlags(CLASS_Abstract))
			{
				AddValidation(Report, ClassPath, Default);
			}
			continue;
		}
		FScopedLogCapture Capture(false);
		UObject* Asset = StaticLoadObject(nullptr, nullptr, ObjectPath, &Error);
		if (Asset == nullptr)
		{
			Add(Report, ObjectPath, true, Error);
			continue;
		}
		AddLogged(Report, ObjectPath, Capture);
		// The loader refused it if its validation said Invalid. A check may also report errors and still
		// answer with its base's result (not validated): those errors are the asset's all the same.
		FDataValidationContext Context;
		(void)Asset->IsDataValid(Context);
		for (const FText& ErrorText : Context.GetErrors())
		{
			Add(Report, ObjectPath, true, ErrorText.ToString());
		}
		for (const FText& Warning : Context.GetWarnings())
		{
			Add(Report, ObjectPath, false, Warning.ToString());
		}
	}
	return Report;
}

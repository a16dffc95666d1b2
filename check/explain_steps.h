// The chain behind ExplainAction, shared by its two source files: the steps
// on the documents (explain_chain.cpp) and the steps on input
// (explain_input.cpp). Each step appends itself and says whether the walk
// goes on.
#pragma once

#include "explain.h"
#include "source_verdict.h"

#include <json/json.h>

#include <cstddef>
#include <string>
#include <vector>

namespace olva::check::detail {

class Chain {
public:
    Chain(const ExplainRequest& request, const ExplainInput* input) : m_request(request), m_input(input)
    {
        m_out.action = request.action;
    }

    Explanation Run()
    {
        (void)(Manifest() && Declared() && QueryFits() && Selection() && BindingFile() && ActionSet() &&
               Sources() && Recognised() && Built() && Input());
        return std::move(m_out);
    }

private:
    bool Manifest();
    bool Declared();
    bool QueryFits();
    bool Selection();
    bool BindingFile();
    bool ActionSet();
    bool Sources();
    bool Recognised();
    bool Built();
    bool Input();

    std::vector<std::size_t> AskedHands() const;
    std::string AskedWords() const;
    std::string RecognisedWords(const RecognisedSource& source, const Verdict& verdict) const;
    std::string AnswerWords() const;

    bool Hold(std::string step, std::string file, std::string location, std::string message);
    bool Fail(std::string step, const char* code, std::string file, std::string location, std::string message);

    const ExplainRequest& m_request;
    const ExplainInput* m_input;
    Explanation m_out;

    BindingsReport m_report;
    std::string m_manifestShown;
    Json::Value m_manifest;
    Json::Value m_bindings;
    std::string m_actionAt;
    std::string m_actionName;
    std::string m_actionType;
    olva::input::ActionClass m_actionClass = olva::input::ActionClass::Other;
    Query m_query = Query::Digital;
    std::string m_entryAt;
    const BindingFileReport* m_file = nullptr;
    const ActionReport* m_action = nullptr;
    std::vector<RecognisedSource> m_recognised;
};

}  // namespace olva::check::detail

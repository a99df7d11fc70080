#include <QApplication>
#include <QFile>
#include <QSaveFile>

#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <velk_scope/fixed_creation_context.h>
#include <velk_scope/host_file_error.h>
#include <velk_scope/reference_host.h>
#include <velk_scope/reference_installation_api.h>
#include <velk_scope/reference_program_api.h>
#include <velk_scope/reference_view_api.h>
#include <velk_scope/script_text_writer.h>
#include <velk_scope/script_value_factory.h>

#include "file_text.h"

namespace tesk::velk_scope {

using json = nlohmann::json;

namespace {

const char* const kProgramFormat = "velk_scope-program";
const char* const kInstallationFormat = "velk_scope-installation";
constexpr int kFormatVersion = 1;

// Programs nest two levels a folder ("children" and the node): this is some
// two hundred folders deep. Deeper files are refused while they are read, as
// loading, copying and destroying them recurse once per level.
constexpr int kMaximumNesting = 512;

// Views are widgets: they can only be made while a QApplication runs.
bool canMakeWidgets()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

// Where a number too large for a double stands, for a person: the data
// model key whose stored value ({"type": ..., "value": ...}) holds it, or
// else the key it stands under.
std::string outOfRangeValue(const std::vector<std::string>& keys, const std::string& parserMessage)
{
    // The parser quotes the number it read: "... parsing '1e400'".
    const std::size_t open = parserMessage.find('\'');
    const std::size_t close = parserMessage.rfind('\'');
    const std::string number
        = open < close && close != std::string::npos ? parserMessage.substr(open + 1, close - open - 1) : std::string();
    const std::string holds = "a number beyond the range of a double" + (number.empty() ? "" : " (" + number + ")");
    std::vector<std::string> named;
    for (const std::string& key : keys) {
        if (!key.empty())
            named.push_back(key);
    }
    if (named.size() >= 2 && named.back() == "value")
        return "data model key '" + FileText::shown(named[named.size() - 2]) + "' holds " + holds;
    if (!named.empty())
        return "key '" + FileText::shown(named.back()) + "' holds " + holds;
    return "the file holds " + holds;
}

// What a file that is neither a regular file nor a folder is, for a person;
// empty for those two. Opening a named pipe waits for a writer, and a device
// gives what it gives, maybe without end: neither is opened at all.
std::string notARegularFile(const std::string& path)
{
    struct stat status = {};
    if (::stat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode) || S_ISDIR(status.st_mode))
        return std::string();
    if (S_ISFIFO(status.st_mode))
        return "a named pipe";
    if (S_ISSOCK(status.st_mode))
        return "a socket";
    if (S_ISCHR(status.st_mode))
        return "a character device";
    if (S_ISBLK(status.st_mode))
        return "a block device";
    return "a special file";
}

json readJsonFile(const std::string& path, const std::string& what, const char* format)
{
    QFile file(QString::fromStdString(path));
    if (!file.exists())
        throw HostFileError(what + " file '" + path + "' does not exist");
    // A folder is refused as it is opened.
    if (const std::string kind = notARegularFile(path); !kind.empty())
        throw HostFileError(
            "cannot read " + what + " file '" + path + "': file to open is " + kind + ", not a regular file");
    if (!file.open(QIODevice::ReadOnly))
        throw HostFileError("cannot read " + what + " file '" + path + "': " + file.errorString().toStdString());
    const QByteArray bytes = file.readAll();
    json doc;
    // The keys that lead to where the parser is, one per level of nesting
    // (an array's level has none), to name the key of a value it refuses.
    std::vector<std::string> keys;
    const auto watch = [&](int depth, json::parse_event_t event, json& parsed) {
        if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start)
            && depth >= kMaximumNesting)
            throw HostFileError(
                what + " file '" + path + "' is nested deeper than " + std::to_string(kMaximumNesting) + " levels");
        if (event == json::parse_event_t::array_start) {
            keys.resize(static_cast<std::size_t>(depth) + 1);
            keys.back().clear();
        }
        if (event == json::parse_event_t::key && depth > 0) {
            keys.resize(static_cast<std::size_t>(depth));
            keys.back() = parsed.get<std::string>();
        }
        return true;
    };
    try {
        doc = json::parse(bytes.constBegin(), bytes.constEnd(), watch);
    } catch (const json::parse_error& e) {
        throw HostFileError(what + " file '" + path + "' is not valid JSON: " + e.what());
    } catch (const json::out_of_range& e) {
        // A number beyond a double (1e400): JSON itself allows it.
        throw HostFileError(what + " file '" + path + "': " + outOfRangeValue(keys, e.what()));
    }
    if (!doc.is_object() || !doc.contains("format") || doc["format"] != format)
        throw HostFileError(
            what + " file '" + path + "' is not a " + what + " file (\"format\" is not \"" + format + "\")");
    if (!doc.contains("version") || !doc["version"].is_number_integer() || doc["version"].get<int>() > kFormatVersion)
        throw HostFileError(what + " file '" + path + "' has a version this host cannot read");
    return doc;
}

void writeJsonFile(const std::string& path, const std::string& what, const json& doc)
{
    // Written aside and renamed, so a failed save never leaves half a file.
    QSaveFile file(QString::fromStdString(path));
    const std::string text = doc.dump(2) + "\n";
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), static_cast<qint64>(text.size())) < 0
        || !file.commit())
        throw HostFileError("cannot write " + what + " file '" + path + "': " + file.errorString().toStdString());
}

} // namespace

ReferenceHost::ReferenceHost()
    : m_keyboards(std::make_shared<TouchKeyboardManager>())
{
    auto models = std::make_shared<ApplicationModels>();
    models->io = m_ios;
    models->features = m_features;
    models->tcps = m_tcps;
    models->variables = m_variables;
    models->payloads = m_payloads;
    models->values = std::make_shared<ScriptValueFactory>();
    models->installation = [this](const std::string& typeName) -> std::shared_ptr<InstallationNodeContribution> {
        // Some compilers' type names start with '*'; the kind is the same.
        const std::string kind = (!typeName.empty() && typeName.front() == '*') ? typeName.substr(1) : typeName;
        return (!kind.empty() && kind == m_installationType) ? m_installation : nullptr;
    };
    m_programApi = std::make_shared<ReferenceProgramApi>(
        models, [this]() -> std::shared_ptr<ProgramModel> { return m_program; }, m_undo, m_waypoints);
    m_installationApi = std::make_shared<ReferenceInstallationApi>(models, m_payloads);
    m_viewApi = std::make_shared<ReferenceViewApi>(m_system, nullptr);
    m_program = makeProgram("Program");
}

ReferenceHost::~ReferenceHost()
{
    // Nodes first: their contributions may still reach the host on their way out.
    if (m_program)
        m_program->release();
    // The history holds tree nodes that hold the history: let go of both.
    m_undo->clear();
    m_installation.reset();
    m_providers.clear();
    m_programViews.clear();
    m_installationView.reset();
    for (const QPointer<QWidget>& view : m_views) {
        if (view && !view->parent())
            delete view.data();
    }
}

// --- services ---------------------------------------------------------------

void ReferenceHost::registerProgramNodeService(const std::string& typeName, std::shared_ptr<ProgramNodeService> service)
{
    if (typeName.empty() || !service)
        return;
    m_programServices[typeName] = std::move(service);
}

void ReferenceHost::setInstallationNodeService(
    const std::string& typeName, std::shared_ptr<InstallationNodeService> service)
{
    m_installationType = typeName;
    m_installationService = std::move(service);
}

std::vector<ReferenceHost::ProgramNodeType> ReferenceHost::programNodeTypes() const
{
    std::vector<ProgramNodeType> types;
    for (const auto& [typeName, service] : m_programServices) {
        ProgramNodeType type;
        type.typeName = typeName;
        type.id = service->getId();
        type.title = service->getTitle();
        type.icon = service->getIcon();
        type.configuration = std::make_shared<ProgramContributionConfiguration>();
        service->configureContribution(type.configuration);
        types.push_back(std::move(type));
    }
    return types;
}

std::shared_ptr<ProgramNodeService> ReferenceHost::programNodeService(const std::string& typeName) const
{
    const auto it = m_programServices.find(typeName);
    return it == m_programServices.end() ? nullptr : it->second;
}

// --- APIs -------------------------------------------------------------------

std::shared_ptr<ProgramApiProvider> ReferenceHost::programApiProvider() const
{
    return m_programApi;
}

std::shared_ptr<InstallationApiProvider> ReferenceHost::installationApiProvider() const
{
    return m_installationApi;
}

std::shared_ptr<ViewApiProvider> ReferenceHost::viewApiProvider() const
{
    return m_viewApi;
}

void ReferenceHost::setUserInteraction(std::shared_ptr<UserInteraction> interaction)
{
    m_viewApi->setUserInteraction(std::move(interaction));
}

MemoryDataModel::HandleResolvers ReferenceHost::resolvers() const
{
    MemoryDataModel::HandleResolvers resolvers;
    resolvers.tcp = [tcps = m_tcps](const std::string& name) { return tcps->getTcp(name); };
    resolvers.feature = [features = m_features](const std::string& name) { return features->getByName(name); };
    return resolvers;
}

void ReferenceHost::keepView(QWidget* view)
{
    if (view)
        m_views.emplace_back(view);
}

// --- installation -----------------------------------------------------------

std::shared_ptr<InstallationNodeView> ReferenceHost::installationView()
{
    if (!m_installationView && m_installationService && canMakeWidgets()) {
        m_installationView = m_installationService->createView(m_viewApi);
        keepView(dynamic_cast<QWidget*>(m_installationView.get()));
    }
    return m_installationView;
}

std::shared_ptr<InstallationNodeContribution> ReferenceHost::createInstallation()
{
    if (!m_installationService)
        throw std::logic_error("no installation service is registered");
    replaceInstallation(std::make_shared<MemoryDataModel>(m_undo), InstallationCreationContext::NEW);
    return m_installation;
}

void ReferenceHost::replaceInstallation(
    std::shared_ptr<MemoryDataModel> data, InstallationCreationContext::NodeCreationType creationType)
{
    // The old node and its screen go first: only one installation (and one
    // device service it may start) exists at a time.
    closeInstallation();
    m_installationData = data;
    m_installation = m_installationService->createInstallationNode(
        m_installationApi, installationView(), data, std::make_shared<FixedInstallationCreationContext>(creationType));
}

void ReferenceHost::closeInstallation()
{
    m_installation.reset();
    if (auto* oldView = dynamic_cast<QWidget*>(m_installationView.get()))
        delete oldView;
    m_installationView.reset();
}

void ReferenceHost::saveInstallation(const std::string& path) const
{
    json doc;
    doc["format"] = kInstallationFormat;
    doc["version"] = kFormatVersion;
    doc["type"] = m_installationType;
    doc["data"] = m_installationData ? m_installationData->toJson() : json::object();
    writeJsonFile(path, "installation", doc);
}

void ReferenceHost::loadInstallation(const std::string& path)
{
    const json doc = readJsonFile(path, "installation", kInstallationFormat);
    const std::string type
        = doc.contains("type") && doc["type"].is_string() ? doc["type"].get<std::string>() : std::string();
    if (!m_installationService)
        throw HostFileError("installation file '" + path + "': no installation service is registered");
    if (type != m_installationType)
        throw HostFileError("installation file '" + path + "' is for the unknown installation type '" + FileText::shown(type) + "'");
    auto data = std::make_shared<MemoryDataModel>(m_undo);
    try {
        data->loadJson(doc.contains("data") ? doc["data"] : json::object(), resolvers());
    } catch (const std::invalid_argument& e) {
        throw HostFileError("installation file '" + path + "': " + e.what());
    }
    const auto previous = m_installationData;
    try {
        replaceInstallation(data, InstallationCreationContext::LOADED);
    } catch (const std::exception& e) {
        // The installation refused its stored values: the one before comes back.
        m_installation.reset();
        m_installationData.reset();
        if (previous)
            replaceInstallation(previous, InstallationCreationContext::LOADED);
        throw HostFileError("installation file '" + path + "': " + e.what());
    }
}

// --- program ----------------------------------------------------------------

std::shared_ptr<HostProgramModel> ReferenceHost::makeProgram(const std::string& name)
{
    HostProgramModel::Services services;
    services.find = [this](const std::string& typeName) { return programNodeService(typeName); };
    services.view = [this](const std::string& typeName) { return programNodeView(typeName); };
    services.api = m_programApi;
    services.resolvers = resolvers();
    auto program = std::make_shared<HostProgramModel>(std::move(services), m_undo, name);
    program->setTreeChangedCallback([this] {
        if (m_programChanged)
            m_programChanged();
    });
    return program;
}

void ReferenceHost::newProgram(const std::string& name)
{
    auto old = m_program;
    m_program = makeProgram(name);
    m_undo->clear();
    if (old)
        old->release();
    if (m_programChanged)
        m_programChanged();
}

void ReferenceHost::saveProgram(const std::string& path) const
{
    json doc;
    doc["format"] = kProgramFormat;
    doc["version"] = kFormatVersion;
    doc["program"] = m_program->toJson();
    writeJsonFile(path, "program", doc);
}

void ReferenceHost::loadProgram(const std::string& path)
{
    const json doc = readJsonFile(path, "program", kProgramFormat);
    if (!doc.contains("program") || !doc["program"].is_object())
        throw HostFileError("program file '" + path + "' holds no program");
    auto old = m_program;
    // The new program is current while it loads: the loaded nodes' constructors reach it through the API.
    m_program = makeProgram("Program");
    try {
        m_program->loadJson(doc["program"]);
    } catch (const std::exception& e) {
        auto failed = m_program;
        m_program = old;
        failed->release();
        if (m_programChanged)
            m_programChanged();
        throw HostFileError("program file '" + path + "': " + e.what());
    }
    m_undo->clear();
    if (old)
        old->release();
    if (m_programChanged)
        m_programChanged();
}

void ReferenceHost::setProgramChangedCallback(std::function<void()> callback)
{
    m_programChanged = std::move(callback);
}

std::shared_ptr<ProgramNodeView> ReferenceHost::programNodeView(const std::string& typeName)
{
    if (const auto it = m_programViews.find(typeName); it != m_programViews.end())
        return it->second;
    const auto service = programNodeService(typeName);
    if (!service || !canMakeWidgets())
        return nullptr;
    auto view = service->createView(m_viewApi);
    keepView(dynamic_cast<QWidget*>(view.get()));
    m_programViews[typeName] = view;
    return view;
}

std::shared_ptr<CurrentContributionProvider<ProgramNodeContribution>> ReferenceHost::contributionProvider(
    const std::string& typeName)
{
    auto& provider = m_providers[typeName];
    if (!provider)
        provider = std::make_shared<CurrentContributionProvider<ProgramNodeContribution>>();
    return provider;
}

// --- run --------------------------------------------------------------------

std::string ReferenceHost::generateScript()
{
    return writeScript(nullptr);
}

std::string ReferenceHost::generateScript(NodeDefinedness& definedness)
{
    return writeScript(&definedness);
}

std::string ReferenceHost::writeScript(NodeDefinedness* definedness)
{
    auto writer = std::make_shared<ScriptTextWriter>();
    // The script of a program is written again and again (after each edit,
    // before each run), each time about as long as the last: a text grown
    // line by line would be copied on every doubling, into fresh pages. An
    // eighth more leaves room for a seam or two added since.
    writer->reserve(m_lastScriptSize + m_lastScriptSize / 8);
    if (definedness)
        writer->askDefinedness(*definedness);
    // Like a real pendant, the features and the pose variables it holds
    // values for come first: the installation's lines may use them as well
    // as the program's.
    writer->writeFeatureDeclarations(*featureModel());
    writer->writeVariableDeclarations(*variableModel(), *featureModel());
    writer->writeInstallation(m_installation);
    writer->writeNode(m_program->getRootTreeNode());
    m_lastScriptSize = writer->script().size();
    m_lastScriptLines = std::make_shared<const ScriptLineNodes>(writer->takeLineNodes());
    return writer->takeScript();
}

} // namespace tesk::velk_scope

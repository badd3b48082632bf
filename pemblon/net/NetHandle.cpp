/*
 * Implements the libcurl easy-handle base class. Settings kept in members reach the easy handle
 * only through setCurlHandleToDefaults. perform first checks them with refusedSettings, then runs
 * the transfer between listener begin and end calls. The free callbacks move bytes between libcurl
 * and wx buffers and streams. No exception crosses libcurl: a callback stores the first one in a
 * thread-local slot and returns a value that stops the transfer, and perform rethrows it
 * afterwards. The error buffer, m_curlCode and m_responseCode are shared state that refuse,
 * failLocally, readResponseCode and perform all overwrite.
 */
#include "pemblon/net/NetHandle.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include <wx/stream.h>

#include "pemblon/net/CurlCodeTexts.h"
#include "pemblon/net/NetEvent.h"
#include "pemblon/net/NetListener.h"
#include "pemblon/net/NetText.h"

namespace PBN::Net {

using Strings::ostring;

namespace {

// Initial reserve of the header and body buffers; wxMemoryBuffer grows past it as data is
// appended.
constexpr size_t kBufferCapacity = 1024;
constexpr long kConnectTimeoutSeconds = 30;
// Below this many bytes a second for kLowSpeedSeconds, the transfer is given up.
constexpr long kLowSpeedBytesPerSecond = 1;
constexpr long kLowSpeedSeconds = 60;

// What a callback caught during the running transfer of this thread; perform() rethrows it.
thread_local std::exception_ptr t_callbackFailure;

// Keeps only the first exception of a transfer and drops later ones; it must run inside a catch
// block, because std::current_exception is null outside one.
void keepCallbackFailure() {
    if (!t_callbackFailure)
        t_callbackFailure = std::current_exception();
}

// Calls a C library that returns a malloc'ed text, as an ostring; "" for null.
template <typename Call> ostring curlText(Call&& call) {
    // `call` must return null or a pointer that curl_free may release.
    char* text = call();
    if (!text)
        return ostring("");
    ostring result(text);
    curl_free(text);
    return result;
}

} // namespace

ostring NetHandle::urlUserInfo(const ostring& url) {
    const std::wstring text = url.wstr();
    const size_t scheme = text.find(L"://");
    if (scheme == std::wstring::npos)
        return ostring("");
    const size_t start = scheme + 3;
    // find_first_of gives npos when the URL has no path, query or fragment; min turns that into
    // the text's end.
    const size_t end = std::min(text.find_first_of(L"/?#", start), text.size());
    // Searching back from the authority's last byte finds its last '@'. A hit before `start` lies
    // in the scheme or "://" and so belongs to no user info.
    const size_t at = text.rfind(L'@', end - 1);
    if (at == std::wstring::npos || at < start)
        return ostring("");
    return getStringFromURLEncoded(ostring(text.substr(start, at - start)));
}

// A response code of -1 means none is stored yet. If libcurl cannot make a handle, m_curl stays
// null and setCurlHandleToDefaults does nothing.
NetHandle::NetHandle(const ostring& baseURL, const ostring& username, const ostring& password)
    : m_requestURL(baseURL), m_headerBuffer(kBufferCapacity), m_bodyBuffer(kBufferCapacity),
      m_responseCode(-1), m_curlCode(CURLE_OK), m_curl(nullptr), m_baseURL(baseURL), m_username(username),
      m_password(password), m_port(-1), m_useProxy(false), m_proxyPort(-1), m_verbose(false),
      m_headerList(nullptr) {
    // An empty buffer makes getErrorString give "". perform also reads a first byte of '\0' as
    // libcurl having left no detail.
    m_errorBuffer[0] = '\0';
    initHandle();
}

NetHandle::~NetHandle() {
    // The easy handle goes first because it may still point at m_headerList through
    // CURLOPT_HTTPHEADER.
    cleanupHandle();
    m_customHeaders.Clear();
    if (m_headerList)
        curl_slist_free_all(m_headerList);
}

bool NetHandle::initHandle() {
    // Never replaces an existing handle, which would leak it.
    if (m_curl)
        return false;
    m_curl = curl_easy_init();
    return m_curl != nullptr;
}

bool NetHandle::cleanupHandle() {
    if (m_curl) {
        curl_easy_cleanup(m_curl);
        m_curl = nullptr;
    }
    return true;
}

bool NetHandle::resetHandle() {
    // curl_easy_reset puts every option back to libcurl's defaults but keeps the handle itself.
    if (m_curl)
        curl_easy_reset(m_curl);
    return true;
}

bool NetHandle::reInitHandle() {
    // Returns initHandle's result, so false means no handle is left.
    cleanupHandle();
    return initHandle();
}

void NetHandle::setBaseURL(const ostring& url) {
    m_baseURL = url;
}
ostring NetHandle::getBaseURL() const {
    return m_baseURL;
}
void NetHandle::setUsername(const ostring& name) {
    m_username = name;
}
ostring NetHandle::getUsername() const {
    return m_username;
}
void NetHandle::setPassword(const ostring& password) {
    m_password = password;
}
ostring NetHandle::getPassword() const {
    return m_password;
}
void NetHandle::setPort(const long& port) {
    m_port = port;
}
long NetHandle::getPort() const {
    return m_port;
}
void NetHandle::useProxy(const bool& use) {
    m_useProxy = use;
}
bool NetHandle::useProxy() const {
    return m_useProxy;
}
void NetHandle::setProxyHost(const ostring& host) {
    m_proxyHost = host;
}
ostring NetHandle::getProxyHost() const {
    return m_proxyHost;
}
void NetHandle::setProxyUsername(const ostring& name) {
    m_proxyUsername = name;
}
ostring NetHandle::getProxyUsername() const {
    return m_proxyUsername;
}
void NetHandle::setProxyPassword(const ostring& password) {
    m_proxyPassword = password;
}
ostring NetHandle::getProxyPassword() const {
    return m_proxyPassword;
}
void NetHandle::setProxyPort(const long& port) {
    m_proxyPort = port;
}
long NetHandle::getProxyPort() const {
    return m_proxyPort;
}
void NetHandle::setVerbose(const bool& verbose) {
    m_verbose = verbose;
}
bool NetHandle::isVerbose() const {
    return m_verbose;
}

long NetHandle::getResponseCode() const {
    return m_responseCode;
}
CURLcode NetHandle::getCURLError() const {
    return m_curlCode;
}
ostring NetHandle::getCURLErrorString() const {
    return getCURLErrorString(m_curlCode);
}

ostring NetHandle::getCURLErrorString(const CURLcode& code) {
    const wchar_t* text = Detail::curlCodeText(static_cast<long>(code));
    // curlCodeText gives null for codes the library has no text for; those become "".
    return text ? Detail::translated(text) : ostring("");
}

ostring NetHandle::getErrorString() const {
    // strnlen keeps the read inside the buffer even if it holds no NUL.
    return ostring(wxString::FromUTF8(m_errorBuffer, strnlen(m_errorBuffer, sizeof m_errorBuffer)));
}

ostring NetHandle::getResponseHeader() const {
    return Detail::decodeReceived(m_headerBuffer);
}

ostring NetHandle::getResponseBody() const {
    return Detail::decodeReceived(m_bodyBuffer);
}

bool NetHandle::getVerboseString(ostring& out) const {
    if (!m_verbose)
        return false;
    // Reads the memory stream's whole contents in place through its buffer, without copying or
    // moving the stream.
    const wxStreamBuffer* log = m_verboseLog.GetOutputStreamBuffer();
    out += Detail::decodeReceived(static_cast<const char*>(log->GetBufferStart()),
                                  static_cast<size_t>(m_verboseLog.GetLength()));
    return true;
}

bool NetHandle::getVerboseStream(wxOutputStream& out) const {
    if (!m_verbose || !m_verboseLog.IsOk())
        return false;
    const wxStreamBuffer* log = m_verboseLog.GetOutputStreamBuffer();
    out.Write(log->GetBufferStart(), static_cast<size_t>(m_verboseLog.GetLength()));
    return out.IsOk();
}

// Always true, so that refusedLine's `!reason.empty() && refuse(reason)` is true exactly when a
// reason exists.
bool NetHandle::refuse(const std::string& reason) {
    failLocally(CURLE_BAD_FUNCTION_ARGUMENT, "Refused before sending: " + reason);
    return true;
}

bool NetHandle::failLocally(CURLcode code, const std::string& reason) {
    // snprintf cuts the reason to CURL_ERROR_SIZE - 1 bytes and always ends it with a NUL.
    snprintf(m_errorBuffer, sizeof m_errorBuffer, "%s", reason.c_str());
    m_curlCode = code;
    m_responseCode = -1;
    return false;
}

bool NetHandle::refusedLine(const ostring& text, const char* what) {
    const std::string reason = Detail::lineRefusal(what, text);
    return !reason.empty() && refuse(reason);
}

// Checks run in order and stop at the first refusal, whose reason is what getErrorString reports;
// proxy settings are checked only when a proxy is used.
bool NetHandle::refusedSettings() {
    // libcurl reads these as C strings and puts them into commands (USER, PASS) and header lines.
    if (refusedLine(m_requestURL, "the URL") || refusedLine(m_username, "the user name") ||
        refusedLine(m_password, "the password"))
        return true;
    // The same credentials written into the URL reach the same commands once libcurl decodes them.
    if (refusedLine(urlUserInfo(m_requestURL), "the user name or password in the URL"))
        return true;
    return m_useProxy && (refusedLine(m_proxyHost, "the proxy host") ||
                          refusedLine(m_proxyUsername, "the proxy user name") ||
                          refusedLine(m_proxyPassword, "the proxy password"));
}

bool NetHandle::perform() {
    // A refused operation sends neither pbnNetBegin nor pbnNetEnd to listeners.
    if (refusedSettings())
        return false;
    m_curlCode = CURLE_OK;
    m_listeners.dispatch([this](NetListener* listener) { listener->pbnNetBegin(this); });
    // Peer verification stays libcurl's default (on) for every URL.
    std::exception_ptr outer = std::exchange(t_callbackFailure, nullptr);
    m_curlCode = curl_easy_perform(m_curl);
    // libcurl leaves some failures without a detail (a URL it cannot parse, a PORT it cannot use):
    // the code's own text then says at least what failed.
    if (m_curlCode != CURLE_OK && m_errorBuffer[0] == '\0')
        snprintf(m_errorBuffer, sizeof m_errorBuffer, "%s", curl_easy_strerror(m_curlCode));
    std::exception_ptr failure = std::exchange(t_callbackFailure, outer);
    m_listeners.dispatch([this](NetListener* listener) { listener->pbnNetEnd(this); });
    // Rethrown only after every listener got pbnNetEnd; m_curlCode still holds the code libcurl
    // stopped with.
    if (failure)
        std::rethrow_exception(failure);
    return m_curlCode == CURLE_OK;
}

void NetHandle::addListener(NetListener* listener) {
    m_listeners.add(listener);
}
void NetHandle::removeListener(NetListener* listener) {
    m_listeners.remove(listener);
}
unsigned NetHandle::getListenersCount() const {
    return static_cast<unsigned>(m_listeners.size());
}
NetListener* NetHandle::getListenerAt(const unsigned& index) const {
    return m_listeners.at(index);
}

ostring NetHandle::getURLEncodedString(const ostring& text) {
    const std::string bytes = Detail::bytes(text);
    // Escapes the text's UTF-8 bytes; curlText frees libcurl's copy.
    return curlText([&] { return curl_escape(bytes.c_str(), static_cast<int>(bytes.size())); });
}

ostring NetHandle::getStringFromURLEncoded(const ostring& text) {
    const std::string bytes = Detail::bytes(text);
    int length = 0;
    // `length` receives the decoded size, so an escaped NUL ("%00") stays inside the result
    // instead of cutting it short.
    char* plain = curl_easy_unescape(nullptr, bytes.c_str(), static_cast<int>(bytes.size()), &length);
    if (!plain)
        return ostring("");
    // The UTF-8 getURLEncodedString makes; escapes of another encoding read as ISO-8859-1.
    const ostring result = Detail::decodeReceived(plain, static_cast<size_t>(length));
    curl_free(plain);
    return result;
}

wxDateTime NetHandle::getDateFromString(const ostring& text) {
    time_t now = wxDateTime::Now().GetTicks();
    const time_t seconds = curl_getdate(Detail::utf8(text).c_str(), &now);
    // -1 is curl_getdate's value for text it cannot read; a default wxDateTime is invalid.
    if (seconds == -1)
        return wxDateTime();
    return wxDateTime(seconds);
}

void NetHandle::setCurlHandleToDefaults() {
    if (!m_curl)
        return;
    // Resetting first keeps options of the previous operation from carrying over; the response
    // buffers and request URL are cleared next.
    curl_easy_reset(m_curl);
    resetResponseVars();
    setOption(CURLOPT_HEADERFUNCTION, &bufferWriteCallback);
    // The void* is of the exact type bufferWriteCallback casts back to. The body buffer is not
    // hooked here; only headers are collected by default.
    setOption(CURLOPT_HEADERDATA, static_cast<void*>(&m_headerBuffer));
    setOption(CURLOPT_ERRORBUFFER, m_errorBuffer);
    // A server that never answers, or stops sending, ends the transfer with
    // CURLE_OPERATION_TIMEDOUT instead of blocking the caller for ever; a slow download that still
    // moves never trips these.
    setOption(CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    setOption(CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytesPerSecond);
    setOption(CURLOPT_LOW_SPEED_TIME, kLowSpeedSeconds);
    // Progress is wired only when listeners exist at this call, so a listener added afterwards
    // gets no progress for that transfer.
    if (!m_listeners.empty()) {
        setOption(CURLOPT_NOPROGRESS, 0L);
        setOption(CURLOPT_PROGRESSFUNCTION, &progressCallback);
        setOption(CURLOPT_PROGRESSDATA, static_cast<void*>(this));
    }
    // Sent as "user:password" with Basic authentication, and only when either part is non-empty.
    if (m_username.size() > 0 || m_password.size() > 0) {
        m_userPwd = m_username + ostring(":") + m_password;
        setTextOption(CURLOPT_USERPWD, Detail::bytes(m_userPwd));
        setOption(CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
    }
    // -1 leaves the protocol's default port.
    if (m_port != -1)
        setOption(CURLOPT_PORT, m_port);
    if (m_useProxy) {
        if (m_proxyHost.size() > 0)
            setTextOption(CURLOPT_PROXY, Detail::bytes(m_proxyHost));
        if (m_proxyPort != -1)
            setOption(CURLOPT_PROXYPORT, m_proxyPort);
        if (m_proxyUsername.size() > 0 || m_proxyPassword.size() > 0) {
            m_proxyUserPwd = m_proxyUsername + ostring(":") + m_proxyPassword;
            setTextOption(CURLOPT_PROXYUSERPWD, Detail::bytes(m_proxyUserPwd));
        }
    }
    if (m_verbose) {
        setOption(CURLOPT_VERBOSE, 1L);
        setOption(CURLOPT_DEBUGFUNCTION, &debugCallback);
        // Converted to wxOutputStream* because debugCallback casts its pointer back to that type.
        setOption(CURLOPT_DEBUGDATA, static_cast<void*>(static_cast<wxOutputStream*>(&m_verboseLog)));
    }
}

void NetHandle::setHeaders() {
    // With no custom headers this does nothing, so a list set earlier stays on the handle.
    if (m_customHeaders.IsEmpty())
        return;
    if (m_headerList) {
        curl_slist_free_all(m_headerList);
        m_headerList = nullptr;
        // The handle drops the freed list before the new one is built and set. curl_slist_append
        // copies each UTF-8 line.
        setOption(CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr));
    }
    for (const wxString& line : m_customHeaders)
        m_headerList = curl_slist_append(m_headerList, line.utf8_str().data());
    setOption(CURLOPT_HTTPHEADER, m_headerList);
}

void NetHandle::resetHeaders() {
    m_customHeaders.Clear();
    if (m_headerList) {
        curl_slist_free_all(m_headerList);
        m_headerList = nullptr;
        setOption(CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr));
    }
}

void NetHandle::resetResponseVars() {
    // SetDataLen(0) empties the buffers but keeps their memory.
    m_headerBuffer.SetDataLen(0);
    m_bodyBuffer.SetDataLen(0);
    m_responseCode = -1;
    // The URL refusedSettings checks is the one set after this call.
    m_requestURL = ostring("");
}

CURLcode NetHandle::setTextOption(const CURLoption& option, const std::string& text) {
    // libcurl keeps its own copy of string options, so the temporary text may go away after the
    // call.
    return setOption(option, text.c_str());
}

void NetHandle::readResponseCode() {
    long code = -1;
    // Also overwrites m_curlCode with getinfo's result, replacing the transfer's code; if getinfo
    // fails, the response code stays -1.
    m_curlCode = curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &code);
    m_responseCode = code;
}

size_t bufferWriteCallback(char* data, size_t size, size_t nmemb, void* userdata) {
    // Any return other than the byte count stops the transfer with a write error. Example: size 1
    // and nmemb 512 must return 512.
    if (!userdata)
        return static_cast<size_t>(-1);
    const size_t length = size * nmemb;
    try {
        static_cast<wxMemoryBuffer*>(userdata)->AppendData(data, length);
    } catch (...) {
        keepCallbackFailure();
        return 0;
    }
    return length;
}

size_t streamWriteCallback(char* data, size_t size, size_t nmemb, void* userdata) {
    if (!userdata)
        return static_cast<size_t>(-1);
    auto* stream = static_cast<wxOutputStream*>(userdata);
    try {
        stream->Write(data, size * nmemb);
        // A short write makes libcurl stop with a write error.
        return stream->LastWrite();
    } catch (...) {
        keepCallbackFailure();
        return 0;
    }
}

size_t streamReadCallback(char* buffer, size_t size, size_t nmemb, void* userdata) {
    // CURL_READFUNC_ABORT ends the transfer as aborted by the callback; a LastRead of 0 at the
    // stream's end ends the upload.
    if (!userdata)
        return CURL_READFUNC_ABORT;
    auto* stream = static_cast<wxInputStream*>(userdata);
    try {
        stream->Read(buffer, size * nmemb);
        return stream->LastRead();
    } catch (...) {
        keepCallbackFailure();
        return CURL_READFUNC_ABORT;
    }
}

int progressCallback(void* clientp, double dltotal, double dlnow, double ultotal, double ulnow) {
    // Any non-zero return makes libcurl abort the transfer.
    if (!clientp)
        return -1;
    auto* handle = static_cast<NetHandle*>(clientp);
    NetEvent event(dlnow, dltotal, ulnow, ultotal);
    try {
        // The count is read again on each pass, and null entries are skipped.
        for (unsigned i = 0; i < handle->getListenersCount(); ++i) {
            NetListener* listener = handle->getListenerAt(i);
            if (listener)
                listener->pbnNetProgress(handle, event);
        }
    } catch (...) {
        keepCallbackFailure();
        return 1;
    }
    return 0;
}

int debugCallback(CURL*, curl_infotype type, char* data, size_t size, void* userptr) {
    if (!userptr)
        return -1;
    // Types not listed get no prefix, only their data.
    const char* prefix = "";
    switch (type) {
    case CURLINFO_TEXT:
        prefix = "Text: ";
        break;
    case CURLINFO_HEADER_IN:
        prefix = "Header in: ";
        break;
    case CURLINFO_HEADER_OUT:
        prefix = "Header out: ";
        break;
    case CURLINFO_DATA_IN:
        prefix = "Data in: ";
        break;
    case CURLINFO_DATA_OUT:
        prefix = "Data out: ";
        break;
    case CURLINFO_SSL_DATA_IN:
        prefix = "SSL Data in: ";
        break;
    case CURLINFO_SSL_DATA_OUT:
        prefix = "SSL Data out: ";
        break;
    case CURLINFO_END:
        prefix = "End: ";
        break;
    default:
        break;
    }
    auto* log = static_cast<wxOutputStream*>(userptr);
    log->Write(prefix, strlen(prefix));
    const size_t written = log->LastWrite();
    log->Write(data, size);
    // The result is the total bytes the log took: the prefix plus the data.
    return static_cast<int>(written + log->LastWrite());
}

} // namespace PBN::Net

#pragma once

// Collecting what is logged through Qt while a test looks. Qt hands a
// message to its handler on the thread that logs it, and the plug-in logs
// from threads of its own (the installation's controller connection, say)
// while the test's thread reads what was collected: every message is kept,
// and read, under one lock. A message that is being handed over as the
// collector goes away finds it gone and takes the handler before instead.

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>

namespace test_support {

class MessageCollector
{
public:
    struct Message
    {
        QtMsgType type;
        QString text;
    };
    // Whether a message is collected; those that are not go on to the
    // handler in place before (to standard error, mostly).
    using Keep = std::function<bool(QtMsgType type, const QString& text)>;

    // Collects every message, or those `keep` takes, until it goes away.
    // One collector at a time.
    explicit MessageCollector(Keep keep = {})
        : m_keep(std::move(keep))
    {
        Handover& handover = handoverOfTheProcess();
        std::lock_guard<std::mutex> guard(handover.lock);
        if (handover.collector)
            throw std::logic_error("a message collector is at work already");
        handover.collector = this;
        handover.previous = qInstallMessageHandler(&MessageCollector::take);
    }
    ~MessageCollector()
    {
        Handover& handover = handoverOfTheProcess();
        std::lock_guard<std::mutex> guard(handover.lock);
        qInstallMessageHandler(handover.previous);
        handover.collector = nullptr;
    }
    MessageCollector(const MessageCollector&) = delete;
    MessageCollector& operator=(const MessageCollector&) = delete;

    // Only warnings.
    static Keep warnings()
    {
        return [](QtMsgType type, const QString&) { return type == QtWarningMsg; };
    }

    // The texts collected so far, oldest first.
    QStringList messages() const
    {
        QStringList texts;
        for (const Message& message : collected())
            texts << message.text;
        return texts;
    }
    QList<Message> collected() const
    {
        std::lock_guard<std::mutex> guard(handoverOfTheProcess().lock);
        return m_messages;
    }
    bool contains(const QString& text) const { return messages().contains(text); }
    // The texts one a line, for a failure's message.
    std::string joined() const { return messages().join('\n').toStdString(); }
    void clear()
    {
        std::lock_guard<std::mutex> guard(handoverOfTheProcess().lock);
        m_messages.clear();
    }

private:
    // Qt takes a plain function as its handler: it finds the collector here.
    // Never destroyed, so that a thread that logs while the program ends
    // finds its lock.
    struct Handover
    {
        std::mutex lock;
        MessageCollector* collector = nullptr;
        QtMessageHandler previous = nullptr;
    };
    static Handover& handoverOfTheProcess()
    {
        static Handover* const handover = new Handover;
        return *handover;
    }

    static void take(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        Handover& handover = handoverOfTheProcess();
        QtMessageHandler passOn = nullptr;
        {
            std::lock_guard<std::mutex> guard(handover.lock);
            MessageCollector* collector = handover.collector;
            if (collector && (!collector->m_keep || collector->m_keep(type, text))) {
                collector->m_messages.append({type, text});
                return;
            }
            passOn = handover.previous;
        }
        if (passOn)
            passOn(type, context, text);
    }

    const Keep m_keep;
    QList<Message> m_messages;
};

} // namespace test_support

package com.Quillfen.Tamberlune;

import java.util.ArrayList;
import java.util.List;

/**
 * What the two stand-ins share: the record of every call the native side made (name, then the
 * arguments as given), a method that fails once when asked, and the answers sent back to the
 * native entry points from threads of their own, as the app's SDK callbacks arrive.
 */
public final class StandIn {
    private static final List<String[]> calls = new ArrayList<>();
    private static final List<Thread> threads = new ArrayList<>();
    private static final List<String> callbackThreads = new ArrayList<>();
    private static String failNext;

    /** What the stand-ins answer with. */
    public static volatile String deviceId = "stand-in-device";
    public static volatile String friends = "[]";
    public static volatile String invitable = "[]";

    private StandIn() {}

    static void record(String method, String... args) {
        String[] call = new String[args.length + 1];
        call[0] = method;
        System.arraycopy(args, 0, call, 1, args.length);
        String fail;
        synchronized (StandIn.class) {
            calls.add(call);
            fail = failNext;
            if (method.equals(fail)) failNext = null;
        }
        if (method.equals(fail)) throw new IllegalStateException("stand-in failure in " + method);
    }

    /** Runs an answer on a new thread, named so the tests can tell it from the game thread. */
    static synchronized void later(String entry, Runnable answer) {
        Thread t = new Thread(() -> {
            synchronized (StandIn.class) {
                callbackThreads.add(entry + "@" + Thread.currentThread().getName());
            }
            answer.run();
        }, "platform-callback-" + threads.size());
        threads.add(t);
        t.start();
    }

    // ---- driven by the tests ----

    public static synchronized void reset() {
        calls.clear();
        callbackThreads.clear();
        failNext = null;
        deviceId = "stand-in-device";
        friends = "[]";
        invitable = "[]";
    }

    /** The next call of this method throws after it is recorded. */
    public static synchronized void failNext(String method) {
        failNext = method;
    }

    /** Every call recorded since the last drain, oldest first. */
    public static synchronized String[][] drain() {
        String[][] out = calls.toArray(new String[0][]);
        calls.clear();
        return out;
    }

    public static synchronized String[] callbackThreads() {
        return callbackThreads.toArray(new String[0]);
    }

    /** Waits for every answer started so far. */
    public static void awaitCallbacks() throws InterruptedException {
        while (true) {
            Thread t;
            synchronized (StandIn.class) {
                if (threads.isEmpty()) return;
                t = threads.remove(0);
            }
            t.join();
        }
    }

    /** Calls one native entry point from a new thread, with texts (null allowed) and a number. */
    public static void fire(String entry, String[] texts, int number) throws InterruptedException {
        later(entry, () -> call(entry, texts, number));
        awaitCallbacks();
    }

    /** Calls a one-text entry point from a new thread with a text of n characters. */
    public static void fireLong(String entry, int n) throws InterruptedException {
        StringBuilder b = new StringBuilder(n);
        for (int i = 0; i < n; ++i) b.append('x');
        fire(entry, new String[] {b.toString(), b.toString()}, 0);
    }

    private static String at(String[] texts, int i) {
        return texts != null && i < texts.length ? texts[i] : null;
    }

    private static void call(String entry, String[] t, int number) {
        switch (entry) {
            case "cgetDeviceID": AndroidUtils.cgetDeviceID(at(t, 0)); break;
            case "csetStringToGameInfo": AndroidUtils.csetStringToGameInfo(at(t, 0), at(t, 1)); break;
            case "csetIntToGameInfo": AndroidUtils.csetIntToGameInfo(at(t, 0), number); break;
            case "csetFbID": AndroidUtils.csetFbID(at(t, 0), at(t, 1)); break;
            case "cupdataGameInfoValue": AndroidUtils.cupdataGameInfoValue(at(t, 0)); break;
            case "crefreshFriend": AndroidUtils.crefreshFriend(at(t, 0)); break;
            case "cgetInviteFriendList": AndroidUtils.cgetInviteFriendList(at(t, 0)); break;
            case "csdkInitOk": SDKUtils.csdkInitOk(); break;
            case "csdkLogin": SDKUtils.csdkLogin(at(t, 0), at(t, 1)); break;
            case "csdkSetFbToken": SDKUtils.csdkSetFbToken(at(t, 0)); break;
            case "csdkRegester": SDKUtils.csdkRegester(at(t, 0), at(t, 1)); break;
            case "csdkGuestReg": SDKUtils.csdkGuestReg(at(t, 0), at(t, 1)); break;
            default: throw new IllegalArgumentException("no entry point " + entry);
        }
    }
}

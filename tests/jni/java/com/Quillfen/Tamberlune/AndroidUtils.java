package com.Quillfen.Tamberlune;

/**
 * Stand-in of the app's AndroidUtils: exactly the static methods the native side calls, each
 * recorded; the ones that answer do so from a thread of their own through the native entry points.
 */
public final class AndroidUtils {
    private AndroidUtils() {}

    public static native void cgetDeviceID(String id);
    public static native void csetStringToGameInfo(String key, String value);
    public static native void csetIntToGameInfo(String key, int value);
    public static native void csetFbID(String id, String name);
    public static native void cupdataGameInfoValue(String key);
    public static native void crefreshFriend(String list);
    public static native void cgetInviteFriendList(String list);

    public static void openURL(String url) {
        StandIn.record("openURL", url);
    }

    public static void getDeviceID() {
        StandIn.record("getDeviceID");
        String id = StandIn.deviceId;
        StandIn.later("cgetDeviceID", () -> cgetDeviceID(id));
    }

    public static void restartApp() {
        StandIn.record("restartApp");
    }

    public static void getInviteFriendList() {
        StandIn.record("getInviteFriendList");
        String list = StandIn.invitable;
        StandIn.later("cgetInviteFriendList", () -> cgetInviteFriendList(list));
    }

    public static void inviteFriend(String first, String second) {
        StandIn.record("inviteFriend", first, second);
    }

    public static void refreshFriend() {
        StandIn.record("refreshFriend");
        String list = StandIn.friends;
        StandIn.later("crefreshFriend", () -> crefreshFriend(list));
    }

    public static void shareMe(String text) {
        StandIn.record("shareMe", text);
    }

    public static void eventRecord(String a, String b, String c, String d, String e) {
        StandIn.record("eventRecord", a, b, c, d, e);
    }
}
